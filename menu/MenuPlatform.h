#pragma once

#include <string_view>

#include "menu/MenuState.h"

namespace menu {

// What the menu needs of the platform besides the console and files.
class MenuPlatform {
 public:
  virtual ~MenuPlatform() = default;
  virtual CalendarDate Today() = 0;
  // Starts the program file `fileName` from the current directory only,
  // with an empty command line, and returns when it has ended, or at once
  // when it cannot be started.
  virtual void StartProgram(std::string_view fileName) = 0;
  // Makes the files just written outlast the program where the platform
  // keeps them in memory first (a browser's storage); false when it could not.
  virtual bool PersistFiles() { return true; }
};

}  // namespace menu
