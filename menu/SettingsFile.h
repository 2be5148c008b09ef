#pragma once

#include <string>

#include "menu/MenuState.h"
#include "menu/TextSource.h"

namespace menu {

inline constexpr const char* kSettingsFileName = "Lyrix.INI";

// Reads the three settings from `text`: the first character of line 1 is
// the colour-screen answer; then the background and the print colour as
// numbers, each followed by the rest of its line. A number is found after
// any run of codes 0 to 32, across lines; it is decimal with an optional
// sign, or $ and hexadecimal digits; beyond 16 bits it keeps its low 16
// bits, beyond the 32-bit signed range it is not a number. A text that is
// not a number reads as 0 and so does every number after it; at the end of
// the text the answer is the character 26 and numbers are 0.
SettingsState ReadSettings(TextSource& text);

// The file as the setup writes it: three lines with CR LF, nothing after.
std::string FormatSettings(const SettingsState& settings);

// Writes `settings` to `path` without ever losing the previous file: the
// new one is written beside it and takes its place only when complete.
// False when it could not be written, or when what stands under that name
// is not a regular file.
bool WriteSettingsFile(const std::string& path, const SettingsState& settings);

}  // namespace menu
