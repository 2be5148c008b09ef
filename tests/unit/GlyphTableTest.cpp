#include "console/terminal/GlyphTable.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <map>

#include "console/terminal/KeyDecoder.h"

namespace console {
namespace {

// ISO-8859-1: every code point below 256 is its own byte.
std::optional<std::string> Latin1(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return std::string(1, static_cast<char>(c));
  return std::nullopt;
}

std::optional<std::string> Ascii(char32_t c) {
  if (c < 0x80) return std::string(1, static_cast<char>(c));
  return std::nullopt;
}

constexpr std::string_view kXtermLineDrawing = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

TEST(GlyphTable, EachCharacterIsTheLocalesOwnThenLineDrawingThenAStandIn) {
  struct Case {
    const char* set;
    std::uint8_t character;
    std::string bytes;
    bool lineDrawing;
  };
  const Case cases[] = {
      {"Latin-1", 'A', "A", false},
      {"Latin-1", 130, "\xe9", false},   // e acute
      {"Latin-1", 248, "\xb0", false},   // degree: the set has it, no line drawing needed
      {"Latin-1", 171, "\xbd", false},   // one half
      {"Latin-1", 201, "l", true},       // double corner: the single one
      {"Latin-1", 186, "x", true},
      {"Latin-1", 176, "a", true},       // light shade: the checkerboard
      {"Latin-1", 1, "o", false},        // a smiling face has neither
      {"Latin-1", 227, "{", true},       // pi
      {"ASCII", 130, "e", false},
      {"ASCII", 248, "f", true},
      {"ASCII", 219, "#", false},        // full block: xterm's map lacks '0'
      {"ASCII", 255, " ", false},
      {"ASCII", 0, " ", false},
  };
  const GlyphTable latin1 = GlyphTable::ForCharacterSet(Latin1, kXtermLineDrawing);
  const GlyphTable ascii = GlyphTable::ForCharacterSet(Ascii, kXtermLineDrawing);
  for (const Case& c : cases) {
    const GlyphTable& table = std::string_view(c.set) == "ASCII" ? ascii : latin1;
    EXPECT_EQ(table[c.character].bytes, c.bytes) << c.set << " " << int{c.character};
    EXPECT_EQ(table[c.character].lineDrawing, c.lineDrawing) << c.set << " " << int{c.character};
  }
}

TEST(GlyphTable, WithoutLineDrawingEveryCharacterIsOnePrintableAsciiByte) {
  const GlyphTable table = GlyphTable::ForCharacterSet(Ascii, "");
  EXPECT_FALSE(table.UsesLineDrawing());
  for (int c = 0; c < 256; ++c) {
    const GlyphTable::Glyph& glyph = table[static_cast<std::uint8_t>(c)];
    ASSERT_EQ(glyph.bytes.size(), 1u) << c;
    EXPECT_GE(glyph.bytes[0], ' ') << c;
    EXPECT_LT(glyph.bytes[0], 0x7F) << c;
  }
  EXPECT_EQ(table[205].bytes, "-");
  EXPECT_EQ(table[186].bytes, "|");
  EXPECT_EQ(table[188].bytes, "+");
}

// The terminal types, multiplexer sessions and locales a table of glyphs is
// made for, as ForCurrentLocale finds them in the environment.
class GlyphTableForTerminal : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"TERM", "TMUX", "STY"}) {
      if (saved_[name]) {
        setenv(name, saved_[name]->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    std::setlocale(LC_CTYPE, savedLocale_.c_str());
  }

  // TERM set to `type`; TMUX (or STY) set when `session` names it.
  void Use(const char* type, const char* session, const char* locale) {
    setenv("TERM", type, 1);
    unsetenv("TMUX");
    unsetenv("STY");
    if (session[0] != '\0') setenv(session, "/tmp/session,1,0", 1);
    ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale;
  }

 private:
  static std::optional<std::string> Saved(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_ = {
      {"TERM", Saved("TERM")}, {"TMUX", Saved("TMUX")}, {"STY", Saved("STY")}};
  std::string savedLocale_ = std::setlocale(LC_CTYPE, nullptr);
};

// The terminal database's acsc of these types: screen and tmux share the
// Linux console's, with the PC extras "+,-.0" (arrows, block) in front.
constexpr std::string_view kScreenLineDrawing = "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
constexpr std::string_view kLinuxLineDrawing = kScreenLineDrawing;

TEST_F(GlyphTableForTerminal, AMultiplexerDrawsOnlyTheVt100sLineDrawingAndStandsInForTheRest) {
  struct Case {
    const char* type;
    const char* session;  // the multiplexer's variable set, or ""
    std::string_view acsc;
    const char* locale;
    std::uint8_t character;
    std::string bytes;
    bool lineDrawing;
  };
  const Case cases[] = {
      // screen and tmux: arrows and the block fall back, as on xterm.
      {"screen", "", kScreenLineDrawing, "C", 24, "^", false},
      {"screen", "", kScreenLineDrawing, "C", 25, "v", false},
      {"screen", "", kScreenLineDrawing, "C", 27, "<", false},
      {"screen-256color", "", kScreenLineDrawing, "C", 219, "#", false},
      {"tmux-256color", "", kScreenLineDrawing, "C", 26, ">", false},
      {"tmux", "", kScreenLineDrawing, "C", 219, "#", false},
      // and keep the VT100's own frames, shades and symbols.
      {"screen", "", kScreenLineDrawing, "C", 217, "j", true},
      {"tmux-256color", "", kScreenLineDrawing, "C", 201, "l", true},
      {"screen", "", kScreenLineDrawing, "C", 176, "a", true},
      {"tmux", "", kScreenLineDrawing, "C", 248, "f", true},
      {"screen.xterm-256color", "", kXtermLineDrawing, "C", 196, "q", true},
      // Inside a multiplexer's session whatever TERM claims.
      {"linux", "TMUX", kLinuxLineDrawing, "C", 219, "#", false},
      {"linux", "STY", kLinuxLineDrawing, "C", 24, "^", false},
      {"xterm-256color", "TMUX", kXtermLineDrawing, "C", 197, "n", true},
      // The Linux console itself has the extras and draws them.
      {"linux", "", kLinuxLineDrawing, "C", 219, "0", true},
      {"linux", "", kLinuxLineDrawing, "C", 24, "-", true},
      {"linux", "", kLinuxLineDrawing, "C", 27, ",", true},
      // xterm's table lacks them: the stand-ins.
      {"xterm", "", kXtermLineDrawing, "C", 24, "^", false},
      {"xterm", "", kXtermLineDrawing, "C", 219, "#", false},
      // In UTF-8 every terminal gets the glyphs themselves.
      {"screen", "", kScreenLineDrawing, "C.UTF-8", 24, "\u2191", false},
      {"tmux-256color", "TMUX", kScreenLineDrawing, "C.UTF-8", 219, "\u2588", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.session + " " + c.locale + " " + std::to_string(c.character));
    Use(c.type, c.session, c.locale);
    const GlyphTable table = GlyphTable::ForCurrentLocale(c.acsc);
    EXPECT_EQ(table[c.character].bytes, c.bytes);
    EXPECT_EQ(table[c.character].lineDrawing, c.lineDrawing);
  }
}

TEST(GlyphTable, MultiplexerTerminalTypesAreScreenAndTmuxAndTheirVariants) {
  const std::pair<const char*, bool> cases[] = {
      {"screen", true},  {"screen-256color", true}, {"screen.xterm-256color", true}, {"screen.linux", true},
      {"tmux", true},    {"tmux-256color", true},   {"tmux-direct", true},           {"xterm", false},
      {"linux", false},  {"screensaver", false},    {"vt100", false},                {"", false},
  };
  for (const auto& [type, multiplexer] : cases) EXPECT_EQ(IsMultiplexerTerminalType(type), multiplexer) << type;
}

TEST(KeyDecoderCharacterSets, TypedBytesOfASingleByteSetBecomeTheirCodes) {
  std::array<std::optional<std::uint8_t>, 128> latin1{};
  latin1[0xE9 - 0x80] = 130;  // e acute
  KeyDecoder decoder;
  decoder.UseSingleByteCharacterSet(latin1);
  std::vector<InputEvent> events;
  decoder.Feed("a\xe9\xff\x1b[A", events);  // 0xFF has no code here: dropped
  const std::vector<InputEvent> expected = {InputEvent::Character('a'), InputEvent::Character(130),
                                            InputEvent::Extended(72)};
  EXPECT_EQ(events, expected);
}

}  // namespace
}  // namespace console
