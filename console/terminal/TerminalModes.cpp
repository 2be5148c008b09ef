#include "console/terminal/TerminalModes.h"

namespace console {

namespace {

// What every terminal of the VT100's kind reads, the Linux console too:
// colours and attributes off; G0 and G1 the usual set, G0 shifted in;
// reverse video, application cursor keys and keypad off; the mouse reports
// of every kind (X10, normal, highlight, button and any motion, with their
// UTF-8, SGR, urxvt and pixel forms), focus reports, bracketed paste and
// synchronized output off; replace mode, and line feeds that keep their
// column.
constexpr std::string_view kCommonResets =
    "\x1b[0m"
    "\x1b(B\x1b)B\x0f"
    "\x1b[?5l\x1b[?1l\x1b>"
    "\x1b[?9l\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l"
    "\x1b[?1005l\x1b[?1006l\x1b[?1015l\x1b[?1016l"
    "\x1b[?1004l\x1b[?2004l\x1b[?2026l"
    "\x1b[4l\x1b[20l";

// What the Linux console would show the end of as text: G2 and G3 (it
// has neither), the cursor's shape by DECSCUSR, the progressive keyboard
// protocol's levels popped (asking for more than there are empties the
// stack) and its flags cleared, and xterm's modified keys back to the
// terminal's own setting.
constexpr std::string_view kBeyondTheLinuxConsole =
    "\x1b*B\x1b+B"
    "\x1b[0 q"
    "\x1b[<99u\x1b[=0u"
    "\x1b[>4m";

}  // namespace

bool IsLinuxConsoleType(std::string_view term) { return term.starts_with("linux"); }

std::string ResetLeftModes(const TerminalCapabilities& capabilities, bool linuxConsole) {
  std::string resets(kCommonResets);
  resets += Or(capabilities.autowrapOn, "\x1b[?7h");
  resets += Or(capabilities.cursorNormal, "\x1b[?25h");
  if (!linuxConsole) resets += kBeyondTheLinuxConsole;
  return resets;
}

}  // namespace console
