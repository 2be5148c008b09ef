#include "console/terminal/ProgramHandOver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/Console.h"
#include "console/terminal/TerminalSignals.h"

namespace console {

namespace {

// How long a started program has to end after it was asked to.
constexpr auto kProgramGrace = std::chrono::milliseconds(1000);
// How often the grace's wait looks whether the program has gone.
constexpr int kGraceCheckMs = 10;

// Waits up to `grace` for `child` to end; true when it has.
bool Reaped(pid_t child, std::chrono::milliseconds grace) {
  const auto deadline = std::chrono::steady_clock::now() + grace;
  for (;;) {
    int status = 0;
    const pid_t result = waitpid(child, &status, WNOHANG);
    if (result == child || (result < 0 && errno == ECHILD)) return true;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd wake{terminal_signals::WakeDescriptor(), POLLIN, 0};
    poll(&wake, 1, static_cast<int>(std::min<long long>(left, kGraceCheckMs)));
    terminal_signals::DrainWake();
  }
}

// Asks `child` to end with `signal`, and makes sure after a short grace.
void EndProgram(pid_t child, int signal) {
  kill(child, signal);
  if (Reaped(child, kProgramGrace)) return;
  kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// The terminal as the wait watches it: for a hang-up only, asking for no
// input, so that the program's keys stay its own.
pollfd TerminalWatch() { return pollfd{STDIN_FILENO, 0, 0}; }

bool HungUp(const pollfd& watch) { return (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0; }

// Whether the terminal has gone (its window closed, the line dropped),
// whatever the signal mask says of SIGHUP.
bool TerminalGone() {
  pollfd watch = TerminalWatch();
  return poll(&watch, 1, 0) > 0 && HungUp(watch);
}

// Waits for `child` to end; true when it ended by the break key, the way
// the disk's programs do (exit code 255).
bool WaitForProgram(TerminalDevice& device, pid_t child) {
  for (;;) {
    int status = 0;
    const pid_t result = waitpid(child, &status, WNOHANG);
    if (result == child) return WIFEXITED(status) && WEXITSTATUS(status) == kBreakExitCode;
    if (result < 0 && errno != EINTR) return false;
    int signal = terminal_signals::TakeTermination();
    if (signal == 0 && TerminalGone()) signal = SIGHUP;
    if (signal != 0) {
      // A hang-up is the program's too; any other signal that ends us asks
      // it to end in the ordinary way, whatever that signal means to it.
      EndProgram(child, signal == SIGHUP ? SIGHUP : SIGTERM);
      device.EndWhileLent(signal);
    }
    // The first break key is the program's own; a program still running
    // after the second one is not listening.
    if (terminal_signals::HandOverBreaks() >= 2) {
      EndProgram(child, SIGTERM);
      return false;
    }
    // Every handler of the hand-over wakes this, the program's end too; and
    // so does the terminal when it hangs up.
    pollfd waits[2] = {{terminal_signals::WakeDescriptor(), POLLIN, 0}, TerminalWatch()};
    poll(waits, 2, -1);
    terminal_signals::DrainWake();
  }
}

}  // namespace

bool HandOverTo(TerminalDevice& device, const std::function<std::optional<pid_t>()>& start) {
  device.Release();
  const std::optional<pid_t> child = start();
  const bool endedByBreak = child && WaitForProgram(device, *child);
  device.Reacquire(endedByBreak);
  return child.has_value();
}

}  // namespace console
