#include "web/ConsoleFont.h"

#include <algorithm>

#include "console/CodePage437.h"

namespace web {

namespace {

std::uint32_t Little32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

bool ReadGlyphs(const std::vector<std::uint8_t>& bytes, std::size_t start, std::size_t count, std::size_t size,
                std::size_t rowBytes, ConsoleFont& font) {
  if (start > bytes.size() || count * size > bytes.size() - start) return false;
  for (std::size_t g = 0; g < count; ++g) {
    Glyph glyph{};
    // Each row's first byte holds its eight leftmost columns.
    for (std::size_t row = 0; row < kGlyphRows; ++row) glyph[row] = bytes[start + g * size + row * rowBytes];
    font.glyphs.push_back(glyph);
  }
  return true;
}

// PSF1: 2-byte magic, mode, glyph height; 256 or 512 glyphs of one byte a
// row; the table lists each glyph's code points as 16-bit words, 0xFFFE
// starting a sequence and 0xFFFF ending the glyph.
std::optional<ConsoleFont> ReadPsf1(const std::vector<std::uint8_t>& bytes) {
  const std::uint8_t mode = bytes[2];
  const std::size_t height = bytes[3];
  if (height != kGlyphRows || (mode & 0x02) == 0) return std::nullopt;
  const std::size_t count = (mode & 0x01) ? 512 : 256;
  ConsoleFont font;
  if (!ReadGlyphs(bytes, 4, count, height, 1, font)) return std::nullopt;
  std::size_t at = 4 + count * height;
  for (std::size_t g = 0; g < count && at + 1 < bytes.size(); ++g) {
    bool inSequence = false;
    while (at + 1 < bytes.size()) {
      const char32_t word = static_cast<char32_t>(bytes[at]) | (static_cast<char32_t>(bytes[at + 1]) << 8);
      at += 2;
      if (word == 0xFFFF) break;
      if (word == 0xFFFE) inSequence = true;
      if (!inSequence) font.glyphOfCodePoint.emplace(word, g);
    }
  }
  return font;
}

// PSF2: a 32-byte header; the table lists each glyph's code points in
// UTF-8, 0xFE starting a sequence and 0xFF ending the glyph.
std::optional<ConsoleFont> ReadPsf2(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 32) return std::nullopt;
  const std::uint32_t headerSize = Little32(bytes, 8);
  const std::uint32_t flags = Little32(bytes, 12);
  const std::uint32_t count = Little32(bytes, 16);
  const std::uint32_t glyphSize = Little32(bytes, 20);
  const std::uint32_t height = Little32(bytes, 24);
  const std::uint32_t width = Little32(bytes, 28);
  const std::size_t rowBytes = (width + 7) / 8;
  if (height != kGlyphRows || width < 8 || width > 32 || (flags & 1) == 0 || count > 65536 ||
      glyphSize != rowBytes * height) {
    return std::nullopt;
  }
  ConsoleFont font;
  if (!ReadGlyphs(bytes, headerSize, count, glyphSize, rowBytes, font)) return std::nullopt;
  std::size_t at = headerSize + static_cast<std::size_t>(count) * glyphSize;
  for (std::size_t g = 0; g < count && at < bytes.size(); ++g) {
    bool inSequence = false;
    while (at < bytes.size()) {
      const std::uint8_t lead = bytes[at];
      if (lead == 0xFF) {
        ++at;
        break;
      }
      if (lead == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      if (at + length > bytes.size()) break;
      char32_t codePoint = length == 1 ? char32_t{lead} : char32_t{lead} & (char32_t{0x7F} >> length);
      for (std::size_t i = 1; i < length; ++i) codePoint = (codePoint << 6) | (char32_t{bytes[at + i]} & 0x3F);
      at += length;
      if (!inSequence) font.glyphOfCodePoint.emplace(codePoint, g);
    }
  }
  return font;
}

// Pointers drawn alike where a font has only the other form.
char32_t LookAlike(char32_t codePoint) {
  switch (codePoint) {
    case 0x25BA: return 0x25B6;
    case 0x25C4: return 0x25C0;
    default: return codePoint;
  }
}

// Whether `font` draws `codePoint` as a glyph of its own: the VGA fonts
// stand in for some characters by others (double lines by single ones), and
// such a glyph also serves another code of the code page.
bool DrawsAsItsOwn(const ConsoleFont& font, std::size_t glyph, char32_t codePoint) {
  for (int code = 1; code < 256; ++code) {
    const char32_t other = console::UnicodeOf(static_cast<std::uint8_t>(code));
    if (other == codePoint || other == U' ' || other == 0xA0) continue;
    const auto found = font.glyphOfCodePoint.find(other);
    if (found != font.glyphOfCodePoint.end() && found->second == glyph) return false;
  }
  return true;
}

// The glyph from the first font that draws the character as its own; else
// the first stand-in; else a look-alike's glyph found the same way.
const Glyph* FindGlyph(const std::vector<ConsoleFont>& fonts, char32_t codePoint) {
  for (const char32_t wanted : {codePoint, LookAlike(codePoint)}) {
    const Glyph* standIn = nullptr;
    for (const ConsoleFont& font : fonts) {
      const auto found = font.glyphOfCodePoint.find(wanted);
      if (found == font.glyphOfCodePoint.end() || found->second >= font.glyphs.size()) continue;
      if (DrawsAsItsOwn(font, found->second, wanted)) return &font.glyphs[found->second];
      if (standIn == nullptr) standIn = &font.glyphs[found->second];
    }
    if (standIn != nullptr) return standIn;
  }
  return nullptr;
}

}  // namespace

std::optional<ConsoleFont> ReadConsoleFont(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) return ReadPsf1(bytes);
  if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A && bytes[3] == 0x86) {
    return ReadPsf2(bytes);
  }
  return std::nullopt;
}

std::vector<std::uint8_t> CodePageGlyphs(const std::vector<ConsoleFont>& fonts) {
  std::vector<std::uint8_t> glyphs(256 * kGlyphRows, 0);
  for (int code = 0; code < 256; ++code) {
    // Codes 0, 32 and 255 are blank on the PC's screen.
    if (code == 0 || code == 32 || code == 255) continue;
    if (const Glyph* glyph = FindGlyph(fonts, console::UnicodeOf(static_cast<std::uint8_t>(code)))) {
      std::copy(glyph->begin(), glyph->end(), glyphs.begin() + code * kGlyphRows);
    }
  }
  return glyphs;
}

}  // namespace web
