#pragma once

#include <string_view>
#include <termios.h>

namespace console {

// What the signal handlers need to give the terminal back from anywhere,
// including a crash: the saved modes and a restore sequence prepared in
// advance, written with nothing but write(2) and tcsetattr(3).
namespace terminal_signals {

// Remembers how to restore the terminal on `fd`; `restoreSequence` must stay valid.
void Arm(int fd, const termios& savedModes, std::string_view restoreSequence);
// The terminal is ours again (after Disarm) and needs restoring on the way out.
void SetActive(bool active);
// Restores the terminal if it is still ours. Safe in a signal handler.
void RestoreNow();

// Installs the handlers: the break key, resize, suspend and continue only set
// flags and wake the input wait; termination and crash signals restore the
// terminal and then take their default action.
void InstallHandlers();
// While another program runs: the break and quit keys belong to it, and
// Ctrl-Z stops us together with it.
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

}  // namespace terminal_signals
}  // namespace console
