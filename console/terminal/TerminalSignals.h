#pragma once

#include <string_view>
#include <termios.h>

namespace console {

// What the signal handlers need to give the terminal back from anywhere,
// including a crash: the saved modes and a restore sequence prepared in
// advance, written with nothing but write(2), poll(2) and tcsetattr(3).
namespace terminal_signals {

// Remembers how to restore the terminal: `restoreSequence` goes to `fd`
// and `savedModes` to standard input. The sequence must stay valid until
// the next Arm.
void Arm(int fd, const termios& savedModes, std::string_view restoreSequence);
// Restores the terminal if it is still ours. Safe in a signal handler.
void RestoreNow();
// Ends the program as `signal` would by default (after restoring the
// terminal), whatever the signal mask or the signal's disposition; no
// other signal can come between. Safe in a signal handler.
[[noreturn]] void EndAsSignal(int signal);

// Installs our handlers: resize, suspend and continue (and an outside
// SIGINT, the break) only set flags and wake the input wait; termination
// and crash signals, each with every signal held off while it runs,
// restore the terminal and then take their default action.
void InstallHandlers();
// While another program runs: the break key belongs to it (each one is
// counted), termination signals and the program's end only set flags and
// wake the wait, the quit key is ignored and Ctrl-Z stops us with it.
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
// The termination signal (SIGTERM, SIGHUP) that came during a hand-over, or 0.
int TakeTermination();
// Break keys seen during the current hand-over.
int HandOverBreaks();

}  // namespace terminal_signals
}  // namespace console
