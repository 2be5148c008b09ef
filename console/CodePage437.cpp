/*
 * Converts between code page 437 codes and Unicode in both directions, from the one table
 * kCodePage437. The UTF-8 forms are built once, on first use, and stay in static storage, so the
 * views handed out do not dangle when the call returns. The reverse direction searches the table
 * from code 1 up.
 */
#include "console/CodePage437.h"

#include "console/PcTables.h"
#include "console/Utf8.h"

#include <array>
#include <string>

namespace console {

namespace {

const std::array<std::string, 256>& Glyphs() {
  static const std::array<std::string, 256> glyphs = [] {
    std::array<std::string, 256> table;
    for (std::size_t i = 0; i < table.size(); ++i) AppendUtf8(kCodePage437[i], table[i]);
    return table;
  }();
  return glyphs;
}

}  // namespace

std::string_view Utf8Glyph(std::uint8_t character) { return Glyphs()[character]; }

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
