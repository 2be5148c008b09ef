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
// left. While it runs, a termination signal to us or a hang-up of the
// terminal is passed on to the program, and we end too once it has gone;
// a second break key ends a program that ignores the first. False when the
// program could not be started.
bool HandOverTo(TerminalDevice& device, const std::function<std::optional<pid_t>()>& start);

}  // namespace console
