#pragma once

#include <string>
#include <string_view>

#include "console/terminal/TerminalCapabilities.h"

namespace console {

// Whether TERM names a terminal of the Linux console's type. Such a
// terminal shows the rest of a sequence it does not know as text, so it
// gets nothing beyond what it reads.
bool IsLinuxConsoleType(std::string_view term);

// Resets everything another program may have left on that changes what we
// draw or what keys send, without moving the cursor: the character sets G0
// to G3 and the shift state, colours and attributes, reverse video, cursor
// key and keypad modes, every mouse and focus report, bracketed paste,
// synchronized output, insert and newline modes, autowrap (on), and a
// visible cursor of the usual shape; elsewhere than on the Linux console
// also every level of the progressive keyboard protocol and xterm's
// modified keys.
std::string ResetLeftModes(const TerminalCapabilities& capabilities, bool linuxConsole);

// The scroll region, the left and right margins and origin mode, reset.
// Each puts the cursor at the top left, so they are sent on our own screen
// only, never where the cursor's place on the reader's screen matters.
inline constexpr std::string_view kResetMargins = "\x1b[r\x1b[?69l\x1b[?6l";

}  // namespace console
