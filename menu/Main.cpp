// shelf: the poetry disk's menu program.

#include "console/terminal/RunOnTerminal.h"
#include "menu/Shelf.h"
#include "menu/TerminalPlatform.h"

// The platform is built before the shelf that uses it, and RunOnTerminal's result becomes the exit
// status.
int main() {
  return console::RunOnTerminal("shelf", [](console::Console& console, console::TerminalDevice& device) {
    menu::TerminalPlatform platform(console, device);
    menu::Shelf shelf(console, platform);
    shelf.Run();
  });
}
