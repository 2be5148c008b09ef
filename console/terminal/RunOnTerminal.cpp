/*
 * Opens the terminal, runs a program on it and turns the outcome into an exit code: 1 when opening
 * fails, kBreakExitCode on BreakExit, otherwise 0.
 */
#include "console/terminal/RunOnTerminal.h"

#include <cstdio>

#include "console/terminal/UnusedStack.h"

namespace console {

int RunOnTerminal(const char* programName, const std::function<void(Console&, TerminalDevice&)>& program) {
  std::string error;
  const std::unique_ptr<TerminalDevice> device = TerminalDevice::Open(error);
  if (!device) {
    std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return 1;
  }
  // Opening the terminal was the deepest the stack goes.
  GiveBackUnusedStack();
  // Declared after the device it is built on, so it is destroyed first.
  Console console(*device);
  try {
    program(console, *device);
    console.Present();
    device->Finish(false);
    return 0;
  } catch (const BreakExit&) {
    device->Finish(true);
    return kBreakExitCode;
  }
}

}  // namespace console
