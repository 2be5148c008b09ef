// Ombrela: an umbrella in the rain, drawn in sixteen colours; any key ends it.

#include "console/terminal/RunOnTerminal.h"
#include "ombrela/Ombrela.h"

int main() {
  return console::RunOnTerminal(
      "Ombrela", [](console::Console& console, console::TerminalDevice&) { ombrela::RunOmbrela(console); });
}
