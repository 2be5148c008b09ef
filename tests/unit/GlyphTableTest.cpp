#include "console/terminal/GlyphTable.h"

#include <gtest/gtest.h>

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
