#pragma once

#include <functional>

#include "console/Console.h"
#include "console/terminal/TerminalDevice.h"

namespace console {

// A program's entry on a real terminal: takes the terminal over, runs
// `program`, shows its last frame and restores the terminal. Returns the exit
// code: 0 when the program returned, 255 after the break key, 1 when there
// is no terminal (with a one-line message on standard error).
int RunOnTerminal(const char* programName, const std::function<void(Console&, TerminalDevice&)>& program);

}  // namespace console
