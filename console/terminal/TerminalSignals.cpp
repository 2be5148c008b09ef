/*
 * Keeps what is needed to give the terminal back at a moment's notice, and turns signals into
 * flags that the program reads later. Arm stores the restore bytes and modes; RestoreNow uses them
 * once per activation, whether a crash, a normal exit or EndAsSignal calls it. InstallHandlers and
 * HandOverKeys switch between the handlers for our own run and those for a lent terminal. The
 * flag-setting handlers of both write to one pipe, which ends a wait on WakeDescriptor.
 */
#include "console/terminal/TerminalSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

#include "console/WriteAll.h"

namespace console::terminal_signals {

namespace {

// A handler's restore gives up on a terminal that takes nothing for this long.
constexpr int kRestoreTimeoutMs = 500;

int outputFd = -1;
termios savedTermios{};
const char* restoreBytes = nullptr;
std::size_t restoreLength = 0;
volatile std::sig_atomic_t active = 0;

volatile std::sig_atomic_t breakFlag = 0;
volatile std::sig_atomic_t resizeFlag = 0;
volatile std::sig_atomic_t suspendFlag = 0;
volatile std::sig_atomic_t continueFlag = 0;
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t handOverBreaks = 0;
int wakePipe[2] = {-1, -1};

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void Wake() {
  if (wakePipe[1] < 0) return;
  const int savedErrno = errno;
  const char byte = 0;
  // A full pipe makes this fail at once and loses nothing: the bytes already waiting keep the read
  // end readable.
  [[maybe_unused]] const ssize_t ignored = write(wakePipe[1], &byte, 1);
  errno = savedErrno;
}

void OnFlagSignal(int signal) {
  switch (signal) {
    case SIGINT: breakFlag = 1; break;
    case SIGWINCH: resizeFlag = 1; break;
    case SIGTSTP: suspendFlag = 1; break;
    case SIGCONT: continueFlag = 1; break;
    default: break;
  }
  Wake();
}

// SIGCHLD sets no flag and just wakes the wait; of SIGTERM and SIGHUP the later one is kept.
void OnHandOverSignal(int signal) {
  if (signal == SIGINT) handOverBreaks = handOverBreaks + 1;
  if (signal == SIGTERM || signal == SIGHUP) terminationSignal = signal;
  Wake();
}

void OnFatalSignal(int signal) {
  RestoreNow();
  // The handler was installed for one use only: this raise takes the
  // default action (end, or end with a core dump).
  raise(signal);
}

void OnTerminate() {
  // abort raises SIGABRT; by then active is 0, so OnFatalSignal does not restore a second time.
  RestoreNow();
  std::abort();
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

bool Take(volatile std::sig_atomic_t& flag) {
  const bool set = flag != 0;
  flag = 0;
  return set;
}

}  // namespace

void Arm(int fd, const termios& savedModes, std::string_view restoreSequence) {
  // No handler may see the sequence half replaced.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  outputFd = fd;
  savedTermios = savedModes;
  restoreBytes = restoreSequence.data();
  restoreLength = restoreSequence.size();
  active = 1;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  static bool atExitRegistered = false;
  // Arm may run again with a new sequence, but the exit hook is registered once.
  if (!atExitRegistered) {
    std::atexit(RestoreNow);
    std::set_terminate(OnTerminate);
    atExitRegistered = true;
  }
}

void SetActive(bool isActive) { active = isActive ? 1 : 0; }

void RestoreNow() {
  if (!active) return;
  active = 0;
  // Written while our modes still hold: flow control is off, so a ^S the
  // reader typed cannot stop this output.
  if (restoreBytes != nullptr) WriteAll(outputFd, std::string_view(restoreBytes, restoreLength), kRestoreTimeoutMs);
  // TCSADRAIN changes the modes only after the bytes written above have been sent.
  tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTermios);
}

void EndAsSignal(int signal) {
  RestoreNow();
  Install(signal, SIG_DFL, 0);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // A blocked signal would stay pending, and raise would return without having ended the program.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // a signal whose default is to go on: end all the same
}

void InstallHandlers() {
  // A repeated call keeps the pipe. If none can be made, the flags still work but Wake does
  // nothing.
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  for (const int signal : {SIGINT, SIGWINCH, SIGTSTP, SIGCONT}) Install(signal, OnFlagSignal, SA_RESTART);
  for (const int signal : kFatalSignals) Install(signal, OnFatalSignal, static_cast<int>(SA_RESETHAND | SA_NODEFER));
  Install(SIGCHLD, SIG_DFL, 0);
}

void HandOverKeys() {
  // Cleared before the new handlers go in, so that a signal arriving straight after is not wiped
  // out.
  handOverBreaks = 0;
  terminationSignal = 0;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) Install(signal, OnHandOverSignal, 0);
  Install(SIGQUIT, SIG_IGN, 0);
  Install(SIGTSTP, SIG_DFL, 0);
}

int WakeDescriptor() { return wakePipe[0]; }

// Drain before taking the flags: a signal after the drain leaves a fresh byte, while draining last
// could swallow the byte of a flag not yet seen. The pipe is non-blocking, so the loop ends when
// it is empty.
void DrainWake() {
  char buffer[64];
  while (wakePipe[0] >= 0 && read(wakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

bool TakeBreak() { return Take(breakFlag); }
bool PeekBreak() { return breakFlag != 0; }
bool TakeResize() { return Take(resizeFlag); }
bool TakeSuspend() { return Take(suspendFlag); }
bool TakeContinue() { return Take(continueFlag); }

int TakeTermination() {
  const int signal = terminationSignal;
  terminationSignal = 0;
  return signal;
}

// Reading leaves the count as it is; HandOverKeys sets it back to 0.
int HandOverBreaks() { return handOverBreaks; }

}  // namespace console::terminal_signals
