#pragma once

#include <string>
#include <vector>

namespace console {

// What a terminal sends back to a question we asked it, as the key decoder
// reads it from the input: never a key.
struct TerminalAnswer {
  enum class Kind {
    kCursorPosition,       // "CSI row ; column R", to "CSI 6 n"
    kPrimaryAttributes,    // "CSI ? class ; features c", to DA1 "CSI c"
    kSecondaryAttributes,  // "CSI > model ; version ; ... c", to DA2 "CSI > c"
    kModeReport,           // "CSI ? mode ; state $ y", to DECRQM "CSI ? mode $ p"
    kKeyboardFlags,        // "CSI ? flags u": the progressive keyboard protocol's
    kModifiedKeys,         // "CSI > 4 ; value m": xterm's modifyOtherKeys
    kName,                 // "DCS > | name ST", to XTVERSION "CSI > 0 q"
    kSetting,              // "DCS 1 $ r setting ST", to DECRQSS; "0 $ r" says it has none
  };
  Kind kind = Kind::kCursorPosition;
  std::vector<int> numbers;  // the parameters, in order; -1 where one was left out
  std::string text;          // a name's or a setting's text
  bool operator==(const TerminalAnswer&) const = default;
};

}  // namespace console
