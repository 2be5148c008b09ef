#pragma once

#include <filesystem>
#include <initializer_list>
#include <pty.h>
#include <string>
#include <string_view>
#include <unistd.h>

#include "tests/e2e/PtyTerminal.h"
#include "tests/support/TempDirectory.h"

namespace e2e {

// The modes a fresh pseudo-terminal starts in: what every program must leave
// behind, however it ends.
inline std::string FreshModes() {
  int master = -1;
  int slave = -1;
  openpty(&master, &slave, nullptr, nullptr, nullptr);
  termios modes{};
  tcgetattr(slave, &modes);
  close(slave);
  close(master);
  return ModesToText(modes);
}

// Each program of the disk, and a text on its first screen that shows it
// has started: at `row`, counted from 1.
struct DiskProgram {
  const char* name;
  int row;
  const char* text;
};
inline constexpr DiskProgram kDiskPrograms[] = {
    {"shelf", 24, "F3-NOTICE  ESC-Exit"},
    {"Sela", 23, "SELANTARA"},
    {"Ombrela", 1, "OMBRELA - an EGA experiment"},
};

inline std::string DiskPath(const std::string& name) { return std::string(DISK_DIR) + "/" + name; }

// A scratch copy of the disk directory for one test, removed afterwards.
class TempDisk : public testing_support::TempDirectory {
 public:
  explicit TempDisk(std::initializer_list<const char*> files) {
    for (const char* file : files) std::filesystem::copy_file(DiskPath(file), PathOf(file));
  }
  void WriteScript(const std::string& name, std::string_view script) const {
    Write(name, script);
    std::filesystem::permissions(PathOf(name), std::filesystem::perms::owner_all);
  }
};

// Settings that skip the first-start colour setup: white on black.
inline constexpr std::string_view kWhiteOnBlackSettings = "N\r\n0\r\n15\r\n";

// One of the disk's programs started inside `disk`, as the menu starts it.
inline PtyTerminal::Options ProgramOptions(const TempDisk& disk, std::string_view program) {
  PtyTerminal::Options options;
  options.command = {disk.PathOf(std::string(program))};
  options.directory = disk.Path();
  return options;
}

// The menu started inside `disk`, as the run command starts it.
inline PtyTerminal::Options ShelfOptions(const TempDisk& disk) { return ProgramOptions(disk, "shelf"); }

// Esc, then y once the question shows (typed together they would be
// Alt+Y); false when the question did not show.
// `top`: the rows above the screen, in a taller terminal.
inline bool ConfirmExit(PtyTerminal& terminal, int top = 0) {
  terminal.Send("\x1b");
  if (!terminal.WaitForText(13 + top, "Are you sure you want to exit? [N]")) return false;
  terminal.Send("y");
  return true;
}

inline bool MenuShown(PtyTerminal& terminal, int top = 0) {
  return terminal.WaitForText(24 + top, "F3-NOTICE  ESC-Exit") && terminal.WaitForText(20 + top, "Choice :  [ ]");
}

// Waits for the menu's red bar on `entry`; the bar is on one entry only, so
// a screen with it elsewhere cannot pass.
inline bool EntryHighlighted(PtyTerminal& terminal, int entry) {
  return terminal.WaitFor(
      [&] { return terminal.CellAt(27, 4 + 2 * entry).background == Colour{false, -1, 170, 0, 0}; });
}

// How often the program has taken the alternate screen, in the form of the
// tests' terminal type: once at its start, and once more each time it took
// the terminal back from a program it started.
inline std::size_t ScreensTaken(const PtyTerminal& terminal) {
  const std::string_view enter = "\x1b[?1049h";
  std::size_t count = 0;
  for (std::size_t at = terminal.Output().find(enter); at != std::string::npos;
       at = terminal.Output().find(enter, at + enter.size())) {
    ++count;
  }
  return count;
}

// Waits until the menu has taken the terminal back from the program it
// started and drawn itself again: the menu on the screen before could not
// pass for it.
inline bool MenuBackFromProgram(PtyTerminal& terminal) {
  return terminal.WaitFor([&] { return ScreensTaken(terminal) >= 2; }) && MenuShown(terminal);
}

// The text of the whole screen, row after row.
inline std::string ScreenText(const PtyTerminal& terminal) {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += terminal.RowText(row) + "\n";
  return text;
}

// Sends `key` and waits until the screen shows text it did not show before:
// evidence that the program took the key. False when nothing changed.
inline bool SendAndWaitForChange(PtyTerminal& terminal, std::string_view key) {
  const std::string before = ScreenText(terminal);
  terminal.Send(key);
  return terminal.WaitFor([&] { return ScreenText(terminal) != before; });
}

// Pages from the viewer's title screen to its end: 27 keys, each once the
// last one was taken, since keys sent together would overrun the keyboard
// buffer as a paste does.
inline bool PageThroughTheViewer(PtyTerminal& terminal) {
  for (int key = 1; key <= 27; ++key) {
    if (!SendAndWaitForChange(terminal, "x")) return false;
  }
  return true;
}

}  // namespace e2e
