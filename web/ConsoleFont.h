#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace web {

inline constexpr int kGlyphRows = 16;
// Eight columns a row, the leftmost in the top bit.
using Glyph = std::array<std::uint8_t, kGlyphRows>;

// A Linux console font: its glyphs and its Unicode table.
struct ConsoleFont {
  std::vector<Glyph> glyphs;
  std::map<char32_t, std::size_t> glyphOfCodePoint;  // single code points only, not sequences
};

// Reads a PSF1 or PSF2 font of glyphs 16 rows high and at least 8 columns
// wide (the leftmost 8 are kept) that has a Unicode table; nothing for
// anything else.
std::optional<ConsoleFont> ReadConsoleFont(const std::vector<std::uint8_t>& bytes);

// The glyphs of the 256 code page 437 codes, 16 bytes each in code order,
// found by the Unicode code point each code shows. A code whose character
// the first font lacks or draws only by a stand-in (Uni2-VGA16 has neither
// the symbols of codes 1 to 31 nor double lines) comes from the fonts after
// it, then from look-alikes; codes 0, 32 and 255, and any no font has, are blank.
std::vector<std::uint8_t> CodePageGlyphs(const std::vector<ConsoleFont>& fonts);

}  // namespace web
