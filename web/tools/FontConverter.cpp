// Turns Linux console fonts (PSF1 or PSF2, with their Unicode tables) into
// the page's glyphs: the 8 x 16 glyph of each code page 437 code, and the
// text each code reads as in the page's copy of the screen.
//
//   font_converter OUTPUT.js FONT.psf [MORE.psf ...]

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/CodePage437.h"
#include "console/Utf8.h"
#include "web/ConsoleFont.h"

namespace {

std::string Base64(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const auto byteAt = [&bytes](std::size_t at) -> std::uint32_t { return at < bytes.size() ? bytes[at] : 0U; };
    const std::uint32_t group = (byteAt(i) << 16) | (byteAt(i + 1) << 8) | byteAt(i + 2);
    text += kDigits[(group >> 18) & 63];
    text += kDigits[(group >> 12) & 63];
    text += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return text;
}

// The text each code reads as in the page's copy of the screen, as a
// JavaScript string; codes 0 and 255 read as spaces.
std::string TextOfCodes() {
  std::string text = "\"";
  for (int code = 0; code < 256; ++code) {
    char32_t codePoint = console::UnicodeOf(static_cast<std::uint8_t>(code));
    if (code == 0 || code == 255) codePoint = U' ';
    if (codePoint == U'"' || codePoint == U'\\') text += '\\';
    console::AppendUtf8(codePoint, text);
  }
  return text + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: font_converter OUTPUT.js FONT.psf [MORE.psf ...]\n");
    return 2;
  }
  std::vector<web::ConsoleFont> fonts;
  for (int i = 2; i < argc; ++i) {
    std::ifstream input(argv[i], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    std::optional<web::ConsoleFont> font = web::ReadConsoleFont(bytes);
    if (!font) {
      std::fprintf(stderr, "font_converter: %s is not an 8 x 16 console font with a Unicode table\n", argv[i]);
      return 1;
    }
    fonts.push_back(std::move(*font));
  }
  const std::vector<std::uint8_t> glyphs = web::CodePageGlyphs(fonts);
  std::ofstream output(argv[1], std::ios::binary);
  output << "// Made by font_converter from the console font: sixteen rows of eight\n"
            "// columns for each code page 437 code, and the text each code reads as.\n"
            "export const VGA_GLYPHS = \"" << Base64(glyphs) << "\";\n"
            "export const CODE_PAGE_TEXT = " << TextOfCodes() << ";\n";
  return output.good() ? 0 : 1;
}
