#pragma once

namespace console {

// Gives the pages of the stack below the caller's frame back to the system.
// Opening the terminal reaches deep (the terminal database, the locale,
// the glyph tables), and those pages would otherwise stay with the process
// for its whole run, in every reader's copy; the stack grows back into
// fresh pages where a later call needs them.
void GiveBackUnusedStack();

}  // namespace console
