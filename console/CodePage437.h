#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace console {

// The glyph of a code page 437 character as UTF-8; every one of the 256
// codes has one (0 and 255 show as blanks).
std::string_view Utf8Glyph(std::uint8_t character);

// The Unicode code point of that glyph (0 shows as U+0020, 255 as U+00A0).
char32_t UnicodeOf(std::uint8_t character);

// The code page 437 code that shows `codePoint`, if the code page has it.
std::optional<std::uint8_t> CodePage437FromUnicode(char32_t codePoint);

}  // namespace console
