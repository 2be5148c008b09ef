#include "console/terminal/TerminalSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

#include "console/WriteAll.h"

namespace console::terminal_signals {

namespace {

// A handler's restore gives up on a terminal that takes nothing for this
// long; once what is queued for it has been thrown away, it waits this
// long again at most.
constexpr int kRestoreTimeoutMs = 500;
constexpr int kRestoreAfterFlushTimeoutMs = 100;
// Cancels an escape sequence that throwing the queue away cut short.
constexpr std::string_view kCancelSequence = "\x18";

// Two buffers: Arm fills the one no handler reads, then swaps them with
// every signal held off, so a handler always finds a whole sequence.
struct RestoreBytes {
  char bytes[kRestoreCapacity];
  std::size_t length;
};
RestoreBytes restoreBuffers[2] = {};
volatile std::sig_atomic_t armedBuffer = 0;
int outputFd = -1;
termios savedTermios{};
volatile std::sig_atomic_t active = 0;

volatile std::sig_atomic_t breakFlag = 0;
volatile std::sig_atomic_t resizeFlag = 0;
volatile std::sig_atomic_t suspendFlag = 0;
volatile std::sig_atomic_t continueFlag = 0;
volatile std::sig_atomic_t terminationSignal = 0;
volatile std::sig_atomic_t handOverBreaks = 0;
int wakePipe[2] = {-1, -1};

// Every signal whose default action ends a program, but for the break
// (SIGINT, ours to act on) and SIGKILL (no handler can take it); the
// real-time signals, which end a program too, are added where installed.
constexpr int kEndingSignals[] = {
    SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS,
    SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Faults of our own code: they end us at once even while another program
// has the terminal, since nothing we do then can be trusted.
bool IsFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL || signal == SIGABRT ||
         signal == SIGTRAP || signal == SIGSYS;
}

template <typename Action>
void ForEachEndingSignal(const Action& action) {
  for (const int signal : kEndingSignals) action(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) action(signal);
}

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

void OnHandOverSignal(int signal) {
  if (signal == SIGINT) handOverBreaks = handOverBreaks + 1;
  else if (signal != SIGCHLD) terminationSignal = signal;
  Wake();
}

// One handler for every signal that ends us. It runs with every signal
// held off (see InstallHandlers), so a second one, of the same kind or
// another, waits until the terminal is back and the first has ended us.
void OnFatalSignal(int signal) { EndAsSignal(signal); }

void OnTerminate() {
  // abort raises SIGABRT; by then active is 0, so OnFatalSignal does not restore a second time.
  RestoreNow();
  std::abort();
}

void Install(int signal, void (*handler)(int), int flags, bool holdOffAll = false) {
  struct sigaction action {};
  action.sa_handler = handler;
  if (holdOffAll) sigfillset(&action.sa_mask);
  else sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

// Holds off every signal until the returned mask is set again.
sigset_t BlockAll() {
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  return previous;
}

bool Take(volatile std::sig_atomic_t& flag) {
  const bool set = flag != 0;
  flag = 0;
  return set;
}

// How much of `sequence` fits the buffer: all of it, or up to the escape
// sequence that would be cut.
std::size_t FittingLength(std::string_view sequence) {
  if (sequence.size() <= kRestoreCapacity) return sequence.size();
  const std::size_t lastStart = sequence.substr(0, kRestoreCapacity + 1).rfind('\x1b');
  return lastStart == std::string_view::npos ? kRestoreCapacity : lastStart;
}

}  // namespace

void Arm(int fd, const termios& savedModes, std::string_view restoreSequence) {
  RestoreBytes& spare = restoreBuffers[1 - armedBuffer];
  spare.length = FittingLength(restoreSequence);
  std::memcpy(spare.bytes, restoreSequence.data(), spare.length);
  // No handler may see the descriptor, the modes and the bytes disagree.
  const sigset_t previous = BlockAll();
  outputFd = fd;
  savedTermios = savedModes;
  armedBuffer = 1 - armedBuffer;
  active = 1;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(RestoreNow);
    std::set_terminate(OnTerminate);
    atExitRegistered = true;
  }
}

void RestoreNow() {
  // Done once and whole: a signal that comes meanwhile, and whose handler
  // would restore too, waits until the terminal is back.
  const sigset_t previous = BlockAll();
  if (active) {
    active = 0;
    const RestoreBytes& restore = restoreBuffers[armedBuffer];
    const std::string_view bytes(restore.bytes, restore.length);
    // Written while our modes still hold: flow control is off, so a ^S the
    // reader typed cannot stop this output.
    const bool written = WriteAll(outputFd, bytes, kRestoreTimeoutMs);
    if (!written) {
      // The terminal takes nothing: what is queued for it is a frame it
      // will never need, and the restore takes its place; output stopped
      // by flow control goes on, so that the restore can leave.
      tcflush(outputFd, TCOFLUSH);
      tcflow(outputFd, TCOON);
      if (WriteAll(outputFd, kCancelSequence, kRestoreAfterFlushTimeoutMs)) {
        WriteAll(outputFd, bytes, kRestoreAfterFlushTimeoutMs);
      }
    }
    // A line that took nothing might never drain: its modes change now.
    tcsetattr(STDIN_FILENO, written ? TCSADRAIN : TCSANOW, &savedTermios);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void EndAsSignal(int signal) {
  // From here on nothing else runs: no other signal's handler, no second
  // one of this kind, until this signal's own default action ends us.
  BlockAll();
  RestoreNow();
  Install(signal, SIG_DFL, 0);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // a signal whose default is to go on: end all the same
}

void InstallHandlers() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  for (const int signal : {SIGINT, SIGWINCH, SIGTSTP, SIGCONT}) Install(signal, OnFlagSignal, SA_RESTART);
  ForEachEndingSignal([](int signal) { Install(signal, OnFatalSignal, 0, true); });
  Install(SIGCHLD, SIG_DFL, 0);
}

void HandOverKeys() {
  handOverBreaks = 0;
  terminationSignal = 0;
  for (const int signal : {SIGINT, SIGCHLD}) Install(signal, OnHandOverSignal, 0);
  ForEachEndingSignal([](int signal) {
    if (!IsFault(signal)) Install(signal, OnHandOverSignal, 0);
  });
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
