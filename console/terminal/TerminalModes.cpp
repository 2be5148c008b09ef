#include "console/terminal/TerminalModes.h"

namespace console {

namespace {

// What every terminal of the VT100's kind reads: colours and attributes
// off; G0 and G1 the usual set, G0 shifted in; reverse video, application
// cursor keys and keypad off; replace mode, and line feeds that keep their
// column.
constexpr std::string_view kVt100Resets =
    "\x1b[0m"
    "\x1b(B\x1b)B\x0f"
    "\x1b[?5l\x1b[?1l\x1b>"
    "\x1b[4l\x1b[20l";

// xterm's reports, which the Linux console reads too: the mouse of every
// kind (X10, normal, highlight, button and any motion, with their UTF-8,
// SGR, urxvt and pixel forms), focus reports and bracketed paste, off.
constexpr std::string_view kReportResets =
    "\x1b[?9l\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l"
    "\x1b[?1005l\x1b[?1006l\x1b[?1015l\x1b[?1016l"
    "\x1b[?1004l\x1b[?2004l";

// The cursor's shape to the terminal's own.
constexpr std::string_view kCursorShapeReset = "\x1b[0 q";
// G2 and G3 the usual set.
constexpr std::string_view kOtherCharacterSetsReset = "\x1b*B\x1b+B";
// The progressive keyboard protocol's levels popped (asking for more than
// there are empties the stack) and its flags cleared.
constexpr std::string_view kKeyboardProtocolReset = "\x1b[<99u\x1b[=0u";
// xterm's modified keys back to the terminal's own setting.
constexpr std::string_view kModifiedKeysReset = "\x1b[>4m";
constexpr std::string_view kSynchronizedOutputReset = "\x1b[?2026l";

}  // namespace

bool IsLinuxConsoleType(std::string_view term) { return term.starts_with("linux"); }

TerminalFamily FamilyOf(std::string_view term, bool linuxConsole, const TerminalCapabilities& capabilities) {
  if (linuxConsole || IsLinuxConsoleType(term)) return TerminalFamily::kLinuxConsole;
  return capabilities.reportsMouse ? TerminalFamily::kXterm : TerminalFamily::kVt100;
}

std::string ProvenModeResets(const ModeForms& proven) {
  std::string resets;
  if (proven.otherCharacterSets) resets += kOtherCharacterSetsReset;
  if (proven.synchronizedOutput) resets += kSynchronizedOutputReset;
  if (proven.cursorShape) resets += kCursorShapeReset;
  if (proven.keyboardProtocol) resets += kKeyboardProtocolReset;
  if (proven.modifiedKeys) resets += kModifiedKeysReset;
  return resets;
}

std::string ResetLeftModes(const TerminalCapabilities& capabilities, TerminalFamily family, const ModeForms& proven) {
  std::string resets(kVt100Resets);
  if (family != TerminalFamily::kVt100) resets += kReportResets;
  resets += Or(capabilities.autowrapOn, "\x1b[?7h");
  resets += Or(capabilities.cursorNormal, "\x1b[?25h");
  // Only a terminal of xterm's family can have shown the rest.
  if (family == TerminalFamily::kXterm) resets += ProvenModeResets(proven);
  return resets;
}

}  // namespace console
