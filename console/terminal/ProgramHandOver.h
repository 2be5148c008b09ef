#pragma once

#include <functional>
#include <optional>
#include <sys/types.h>

#include "console/terminal/TerminalDevice.h"

namespace console {

// Lends the terminal to a program we start and takes it back once the
// program has ended: `device` gives the terminal back as at exit, `start`
// starts the program (nothing when it cannot), we wait for its end, and
// `device` takes the terminal again in its own modes, whatever the program
// left. While it runs, a signal that would end us or a hang-up of the
// terminal ends the program (a hang-up is passed on, anything else becomes
// SIGTERM), and we end too, as that signal would, once it has gone;
// a second break key ends a program that ignores the first. False when the
// program could not be started.
bool HandOverTo(TerminalDevice& device, const std::function<std::optional<pid_t>()>& start);

}  // namespace console
