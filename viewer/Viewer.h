#pragma once

#include "console/Console.h"

namespace viewer {

// The title picture: colour bands, a black sailing boat over them, the title
// underneath; waits for one key.
void ShowTitleScreen(console::Console& console);

// The 26 pages of poems, each waiting for one key.
void ShowPages(console::Console& console);

// The whole run of the viewer: title screen, then the pages.
inline void RunViewer(console::Console& console) {
  ShowTitleScreen(console);
  ShowPages(console);
}

}  // namespace viewer
