#pragma once

#include <cstddef>
#include <string_view>
#include <termios.h>

namespace console {

// What the signal handlers need to give the terminal back from anywhere,
// including a crash: the saved modes and a restore sequence prepared in
// advance, written with nothing but write(2), poll(2), tcflush(3),
// tcflow(3) and tcsetattr(3).
namespace terminal_signals {

// The longest restore sequence kept; a longer one is cut at the start of
// the escape sequence that would not fit.
inline constexpr std::size_t kRestoreCapacity = 1024;

// Remembers how to restore the terminal: `restoreSequence` goes to `fd`
// and `savedModes` to standard input. The bytes are copied into a buffer
// of our own, so a handler always finds a whole sequence, whatever the
// caller does with its string afterwards.
void Arm(int fd, const termios& savedModes, std::string_view restoreSequence);
// Restores the terminal if it is still ours. A terminal that has taken no
// output for a while (a reader's ^S, a stalled link) has what is queued
// for it thrown away, so that the restore, at least, reaches it when it
// takes output again. Safe in a signal handler.
void RestoreNow();
// Ends the program as `signal` would by default (after restoring the
// terminal), whatever the signal mask or the signal's disposition; no
// other signal can come between. Safe in a signal handler.
[[noreturn]] void EndAsSignal(int signal);

// Installs our handlers: resize, suspend and continue (and an outside
// SIGINT, the break) only set flags and wake the input wait; every other
// signal that would end us by default, each with every signal held off
// while its handler runs, restores the terminal and then takes its default
// action.
void InstallHandlers();
// While another program runs: the break key belongs to it (each one is
// counted), a signal that would end us and the program's end only set
// flags and wake the wait, the quit key is ignored and Ctrl-Z stops us
// with it. A fault of our own (SIGSEGV and its kind) still ends us at once.
void HandOverKeys();

// The descriptor that becomes readable when a handler has set a flag.
int WakeDescriptor();
void DrainWake();

// Flags, each cleared by reading it.
bool TakeBreak();
bool PeekBreak();
bool TakeResize();
bool TakeSuspend();
bool TakeContinue();
// The signal that would have ended us during a hand-over, or 0.
int TakeTermination();
// Break keys seen during the current hand-over.
int HandOverBreaks();

}  // namespace terminal_signals
}  // namespace console
