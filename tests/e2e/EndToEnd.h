#pragma once

#include <filesystem>
#include <initializer_list>
#include <pty.h>
#include <string>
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

// The menu started inside `disk`, as the run command starts it.
inline PtyTerminal::Options ShelfOptions(const TempDisk& disk) {
  PtyTerminal::Options options;
  options.command = {disk.Path() + "/shelf"};
  options.directory = disk.Path();
  return options;
}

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

}  // namespace e2e
