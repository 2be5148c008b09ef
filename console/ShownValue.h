#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

// The longest part of a value that a message shows.
inline constexpr std::size_t kLongestShownValue = 64;

// `value` (a terminal type from the environment, a path) as a message may
// show it on the reader's terminal: printable ASCII as it is, a backslash
// doubled, every other byte made visible (\e for escape, \a, \b, \t, \n,
// \r, else \xNN), so that no byte of it can act on the terminal; cut after
// `longest` characters of that, never inside one byte's form, with "..."
// where it was cut.
inline std::string ShownValue(std::string_view value, std::size_t longest = kLongestShownValue) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::string shown;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    std::string form;
    switch (byte) {
      case '\\': form = "\\\\"; break;
      case 0x1b: form = "\\e"; break;
      case '\a': form = "\\a"; break;
      case '\b': form = "\\b"; break;
      case '\t': form = "\\t"; break;
      case '\n': form = "\\n"; break;
      case '\r': form = "\\r"; break;
      default:
        if (byte >= 0x20 && byte < 0x7f) {
          form = static_cast<char>(byte);
        } else {
          form = {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0x0f]};
        }
    }
    if (shown.size() + form.size() > longest) return shown + "...";
    shown += form;
  }
  return shown;
}

}  // namespace console
