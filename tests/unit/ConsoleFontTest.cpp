#include "web/ConsoleFont.h"

#include <gtest/gtest.h>

#include <string>

namespace web {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every glyph of the fixtures is recognisable by its first row: the font's
// mark in the high nibble, the glyph's number in the low bits of the rest.
Glyph Marked(std::uint8_t mark, std::size_t index) {
  Glyph glyph{};
  glyph[0] = mark;
  glyph[1] = static_cast<std::uint8_t>(index);
  return glyph;
}

// A PSF1 font of 256 glyphs; `table` lists each glyph's code points, a
// nested list standing for a sequence.
Bytes Psf1(std::uint8_t mark, const std::vector<std::vector<char32_t>>& table, std::uint8_t mode = 0x02) {
  Bytes bytes = {0x36, 0x04, mode, 16};
  for (std::size_t g = 0; g < 256; ++g) {
    const Glyph glyph = Marked(mark, g);
    bytes.insert(bytes.end(), glyph.begin(), glyph.end());
  }
  for (std::size_t g = 0; g < 256; ++g) {
    if (g < table.size()) {
      for (const char32_t codePoint : table[g]) {
        bytes.push_back(static_cast<std::uint8_t>(codePoint & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(codePoint >> 8));
      }
    }
    bytes.push_back(0xFF);
    bytes.push_back(0xFF);
  }
  return bytes;
}

void Put32(Bytes& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutUtf8(Bytes& bytes, char32_t c) {
  if (c < 0x80) {
    bytes.push_back(static_cast<std::uint8_t>(c));
  } else if (c < 0x800) {
    bytes.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
    bytes.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  } else {
    bytes.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
    bytes.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
    bytes.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
  }
}

// A PSF2 font 9 columns wide (two bytes a row), one glyph per code point.
Bytes Psf2(std::uint8_t mark, const std::vector<char32_t>& codePoints, std::uint32_t height = 16) {
  Bytes bytes = {0x72, 0xB5, 0x4A, 0x86};
  Put32(bytes, 0);                                  // version
  Put32(bytes, 32);                                 // header size
  Put32(bytes, 1);                                  // has a Unicode table
  Put32(bytes, static_cast<std::uint32_t>(codePoints.size()));
  Put32(bytes, 2 * height);                         // bytes a glyph
  Put32(bytes, height);
  Put32(bytes, 9);
  for (std::size_t g = 0; g < codePoints.size(); ++g) {
    const Glyph glyph = Marked(mark, g);
    for (std::uint32_t row = 0; row < height; ++row) {
      bytes.push_back(row < 16 ? glyph[row] : 0);
      bytes.push_back(0x80);  // the ninth column, which the page does not take from the font
    }
  }
  for (const char32_t codePoint : codePoints) {
    PutUtf8(bytes, codePoint);
    bytes.push_back(0xFF);
  }
  return bytes;
}

Glyph GlyphOfCode(const Bytes& glyphs, int code) {
  Glyph glyph{};
  std::copy_n(glyphs.begin() + code * kGlyphRows, kGlyphRows, glyph.begin());
  return glyph;
}

TEST(ConsoleFont, CodesTakeTheFirstFontsOwnGlyphAndTheRestFromTheNext) {
  // The first font: 'A' of its own; one single line standing in for the
  // double one too; the smiley only in a sequence; the rest missing.
  std::vector<std::vector<char32_t>> table(256);
  table[65] = {U'A'};
  table[196] = {0x2500, 0x2550};
  table[7] = {0xFFFE, 0x263A, 0x0301};
  const auto first = ReadConsoleFont(Psf1(0x10, table));
  ASSERT_TRUE(first);
  // The second: double line, smiley and 'A' of its own, and only the solid
  // form of the right-pointing pointer.
  const auto second = ReadConsoleFont(Psf2(0x20, {0x2550, 0x263A, U'A', 0x25B6}));
  ASSERT_TRUE(second);

  const Bytes glyphs = CodePageGlyphs({*first, *second});
  ASSERT_EQ(glyphs.size(), 256u * kGlyphRows);
  struct Case {
    int code;
    Glyph expected;
  };
  const Case cases[] = {
      {65, Marked(0x10, 65)},   // the first font's own glyph
      {196, Marked(0x10, 196)}, // ─ is the first font's own; it stands in for ═ only
      {205, Marked(0x20, 0)},   // ═ from the font that draws it
      {1, Marked(0x20, 1)},     // ☺: the first font has it only in a sequence
      {16, Marked(0x20, 3)},    // ► by its look-alike ▶
      {66, Glyph{}},            // 'B' in no font
      {0, Glyph{}},
      {32, Glyph{}},
      {255, Glyph{}},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphOfCode(glyphs, c.code), c.expected) << c.code;
}

TEST(ConsoleFont, OnlyConsoleFontsOf16RowsWithAUnicodeTableAreRead) {
  std::vector<std::vector<char32_t>> table(256);
  table[65] = {U'A'};
  const Bytes good = Psf1(0x10, table);
  Bytes truncated = good;
  truncated.resize(4 + 100 * 16);
  Bytes tall = good;
  tall[3] = 14;
  const std::pair<const char*, Bytes> rejected[] = {
      {"empty", Bytes{}},
      {"not a font", Bytes{'h', 'e', 'l', 'l', 'o'}},
      {"PSF1 without a table", Psf1(0x10, table, 0x00)},
      {"PSF1 cut short in its glyphs", truncated},
      {"PSF1 14 rows high", tall},
      {"PSF2 8 rows high", Psf2(0x20, {U'A'}, 8)},
  };
  for (const auto& [name, bytes] : rejected) EXPECT_FALSE(ReadConsoleFont(bytes)) << name;
  EXPECT_TRUE(ReadConsoleFont(good));
  EXPECT_TRUE(ReadConsoleFont(Psf2(0x20, {U'A'})));
}

}  // namespace
}  // namespace web
