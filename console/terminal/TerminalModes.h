#pragma once

#include <string>
#include <string_view>

#include "console/terminal/TerminalCapabilities.h"

namespace console {

// The kinds of terminal as far as the modes they can have go, and so the
// resets they may be sent: a terminal shows the rest of a sequence it does
// not read as text, or worse, takes it for another.
enum class TerminalFamily {
  // The DEC VT100 and VT220 and their kind, and every type we cannot
  // place: the VT100's modes only.
  kVt100,
  // The Linux console: those and the mouse reports.
  kLinuxConsole,
  // xterm and the emulators and multiplexers of its kind, whose database
  // entry names the mouse key as xterm reports it: those, xterm's other
  // modes, and the forms of the terminal's own that it has shown it reads.
  kXterm,
};

// Whether TERM names a terminal of the Linux console's type.
bool IsLinuxConsoleType(std::string_view term);

// The family of the terminal on standard output: `linuxConsole` when it is
// the Linux console itself, whatever TERM says.
TerminalFamily FamilyOf(std::string_view term, bool linuxConsole, const TerminalCapabilities& capabilities);

// Resets that only some terminals of xterm's family read, each sent only to
// one that has shown it does (see TerminalProbe.h).
struct ModeForms {
  bool otherCharacterSets = false;  // G2 and G3, "ESC * B" and "ESC + B" (a VT220's)
  bool cursorShape = false;         // DECSCUSR, "CSI n SP q"
  bool keyboardProtocol = false;    // the progressive keyboard protocol's levels and flags
  bool modifiedKeys = false;        // xterm's modifyOtherKeys, "CSI > 4 m"
  bool synchronizedOutput = false;  // "CSI ? 2026 l"
  bool operator==(const ModeForms&) const = default;
};

// Resets everything another program may have left on that changes what we
// draw or what keys send, without moving the cursor: the character sets G0
// and G1 and the shift state, colours and attributes, reverse video, cursor
// key and keypad modes, insert and newline modes, autowrap (on) and a
// visible cursor; beyond the VT100's family every mouse and focus report
// and bracketed paste; and those of `proven` that the terminal reads.
std::string ResetLeftModes(const TerminalCapabilities& capabilities, TerminalFamily family, const ModeForms& proven);

// The resets of `proven` alone, for a terminal that has just shown them.
std::string ProvenModeResets(const ModeForms& proven);

// The underline cursor of the PC, for a terminal that knows cursor shapes.
inline constexpr std::string_view kUnderlineCursor = "\x1b[3 q";

// The scroll region, the left and right margins and origin mode, reset.
// Each puts the cursor at the top left, so they are sent on our own screen
// only, never where the cursor's place on the reader's screen matters.
inline constexpr std::string_view kResetMargins = "\x1b[r\x1b[?69l\x1b[?6l";

}  // namespace console
