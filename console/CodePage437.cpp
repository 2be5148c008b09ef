#include "console/CodePage437.h"

#include "console/PcTables.h"

#include <array>
#include <cstddef>

namespace console {

namespace {

// Each glyph's UTF-8 bytes (a code page 437 glyph takes three at most) and
// their count, worked out when compiled: the table is read-only data that
// every process shares, not memory of its own.
struct Utf8Glyphs {
  std::array<std::array<char, 3>, 256> bytes{};
  std::array<std::uint8_t, 256> lengths{};
};

constexpr Utf8Glyphs EncodeGlyphs() {
  Utf8Glyphs glyphs;
  for (std::size_t i = 0; i < kCodePage437.size(); ++i) {
    const char16_t point = kCodePage437[i];
    std::array<char, 3>& bytes = glyphs.bytes[i];
    if (point < 0x80) {
      bytes[0] = static_cast<char>(point);
      glyphs.lengths[i] = 1;
    } else if (point < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | point >> 6);
      bytes[1] = static_cast<char>(0x80 | (point & 0x3F));
      glyphs.lengths[i] = 2;
    } else {
      bytes[0] = static_cast<char>(0xE0 | point >> 12);
      bytes[1] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (point & 0x3F));
      glyphs.lengths[i] = 3;
    }
  }
  return glyphs;
}

constexpr Utf8Glyphs kUtf8Glyphs = EncodeGlyphs();

}  // namespace

std::string_view Utf8Glyph(std::uint8_t character) {
  return {kUtf8Glyphs.bytes[character].data(), kUtf8Glyphs.lengths[character]};
}

char32_t UnicodeOf(std::uint8_t character) { return kCodePage437[character]; }

std::optional<std::uint8_t> CodePage437FromUnicode(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  // Code 0 shows as a blank and has no character of its own to type.
  for (std::size_t i = 1; i < kCodePage437.size(); ++i) {
    // Codes 0x20 to 0x7E are answered by the test above, so a match among them is passed over.
    if (kCodePage437[i] == codePoint && !(i >= 0x20 && i < 0x7F)) return static_cast<std::uint8_t>(i);
  }
  return std::nullopt;
}

}  // namespace console
