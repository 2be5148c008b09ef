#pragma once

#include <pty.h>
#include <string>
#include <unistd.h>

#include "tests/e2e/PtyTerminal.h"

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

}  // namespace e2e
