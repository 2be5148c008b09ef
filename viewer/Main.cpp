// Sela: the Selantara collection viewer.

#include "console/terminal/RunOnTerminal.h"
#include "viewer/Viewer.h"

int main() {
  return console::RunOnTerminal("Sela", [](console::Console& console, console::TerminalDevice&) {
    viewer::RunViewer(console);
  });
}
