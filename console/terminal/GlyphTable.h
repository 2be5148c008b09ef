#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// What to send a terminal for each of the 256 code page 437 characters, in
// the character set of the reader's locale: the glyph itself where the set
// has it, a frame or shade character from the terminal's line-drawing set
// (double lines drawn single), or else a plain ASCII stand-in. Every entry
// takes exactly one column.
// The bytes of one glyph, kept in place: a character takes a few bytes in
// any character set (those that would take more are left out as lacking).
// It stands in for a string where one is read, so converts from and to one.
class GlyphBytes {
 public:
  static constexpr std::size_t kMost = 7;
  GlyphBytes() = default;
  GlyphBytes(std::string_view bytes) : size_(static_cast<std::uint8_t>(std::min(bytes.size(), kMost))) {
    bytes.copy(bytes_.data(), size_);
  }
  GlyphBytes(const std::string& bytes) : GlyphBytes(std::string_view(bytes)) {}
  GlyphBytes(const char* bytes) : GlyphBytes(std::string_view(bytes)) {}
  std::size_t size() const { return size_; }
  char operator[](std::size_t i) const { return bytes_[i]; }
  operator std::string_view() const { return {bytes_.data(), size_}; }
  friend bool operator==(const GlyphBytes& a, std::string_view b) { return std::string_view(a) == b; }

 private:
  std::array<char, kMost> bytes_{};
  std::uint8_t size_ = 0;
};

class GlyphTable {
 public:
  struct Glyph {
    GlyphBytes bytes;
    bool lineDrawing = false;  // sent inside the line-drawing set (smacs ... rmacs)
  };

  // Bytes of `codePoint` in the locale's character set, or nothing when the
  // set lacks it.
  using Encoder = std::function<std::optional<std::string>(char32_t codePoint)>;

  // The UTF-8 glyphs of every character.
  static GlyphTable Utf8();
  // For another character set; `lineDrawingMap` is terminfo's acsc (empty
  // when the terminal has no line-drawing set).
  static GlyphTable ForCharacterSet(const Encoder& encode, std::string_view lineDrawingMap);
  // For the character set of the current locale (LC_CTYPE), through the C
  // library's own conversion, and the terminal named by TERM: of its
  // line-drawing map only what TrustedLineDrawingMap keeps.
  static GlyphTable ForCurrentLocale(std::string_view lineDrawingMap);

  const Glyph& operator[](std::uint8_t character) const { return glyphs_[character]; }
  bool UsesLineDrawing() const { return usesLineDrawing_; }

 private:
  std::array<Glyph, 256> glyphs_;
  bool usesLineDrawing_ = false;
};

// The part of a terminal's line-drawing map (acsc) that it can be trusted to
// draw. A terminal multiplexer (screen, tmux) advertises the PC console's
// extras (arrows, a solid block) but hands the line-drawing set on to the
// reader's own terminal outside it, which may draw no more than a VT100
// did: under a multiplexer's terminal type, or inside its session
// (`multiplexerSession`: TMUX or STY set), only the VT100's characters are
// kept. Every other terminal's map is its own and kept whole.
std::string TrustedLineDrawingMap(std::string_view map, std::string_view terminalType, bool multiplexerSession);

// True for the terminal types of screen and tmux and their variants
// ("screen", "screen-256color", "screen.xterm-256color", "tmux-256color").
bool IsMultiplexerTerminalType(std::string_view terminalType);

// True when the current locale's character set is UTF-8.
bool LocaleIsUtf8();

// The code page 437 code of each byte 0x80 to 0xFF typed in the current
// locale's character set, when that set has one byte a character; nothing
// for bytes it cannot show (and for every byte of a multibyte set).
std::array<std::optional<std::uint8_t>, 128> HighBytesOfCurrentLocale();

}  // namespace console
