#pragma once

// Bytes written to a terminal as `cat -v` shows them, for the benchmarks'
// dumps of what a program sent.

#include <string>
#include <string_view>

namespace bench {

inline std::string Escaped(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      text += "M-";
      byte &= 0x7F;
    }
    if (byte < 0x20) {
      text += '^';
      text += static_cast<char>(byte + '@');
    } else if (byte == 0x7F) {
      text += "^?";
    } else {
      text += static_cast<char>(byte);
    }
  }
  return text;
}

}  // namespace bench
