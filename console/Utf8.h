#pragma once

#include <string>

namespace console {

// Appends the UTF-8 form of `codePoint` (below 0x110000) to `out`.
void AppendUtf8(char32_t codePoint, std::string& out);

}  // namespace console
