#pragma once

#include "console/Console.h"
#include "console/terminal/TerminalDevice.h"
#include "menu/MenuPlatform.h"

namespace menu {

// The menu's platform on a Unix terminal: the local clock, and programs of
// the disk started from the current directory with the terminal handed over.
class TerminalPlatform : public MenuPlatform {
 public:
  TerminalPlatform(console::Console& console, console::TerminalDevice& device)
      : console_(console), device_(device) {}

  CalendarDate Today() override;
  void StartProgram(std::string_view fileName) override;

 private:
  console::Console& console_;
  console::TerminalDevice& device_;
};

}  // namespace menu
