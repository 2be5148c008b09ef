#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// Appends the UTF-8 form of `codePoint` (below 0x110000) to `out`.
void AppendUtf8(char32_t codePoint, std::string& out);

// The length of the UTF-8 sequence that `lead` begins: 1 to 4, or 0 when
// it cannot begin one (a continuation byte, or a lead of an overlong form).
std::size_t Utf8SequenceLength(unsigned char lead);

// The code point of `sequence`, which must be exactly one UTF-8 sequence;
// nothing when it is not one: cut short, overlong, a surrogate, beyond
// U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view sequence);

}  // namespace console
