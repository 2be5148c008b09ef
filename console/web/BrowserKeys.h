#pragma once

#include <optional>
#include <string_view>

#include "console/ConsoleDevice.h"

namespace console {

// One keydown as the browser reports it.
struct BrowserKey {
  std::string_view key;   // KeyboardEvent.key as UTF-8: "a", "A", "F1", "ArrowUp", "Enter"
  std::string_view code;  // KeyboardEvent.code, the physical key: "KeyA", "Digit1", "Pause"
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

// The PC key that a browser key stands for: typed characters as their code
// page 437 code, function, cursor and Alt keys as their BIOS scan codes,
// Ctrl-C and Ctrl+Break as the break key. Nothing for keys the PC has no
// code for: modifiers alone, dead keys, composition, characters outside
// the code page, and the system key's combinations.
std::optional<InputEvent> InputFromBrowserKey(const BrowserKey& key);

// True for the browser's own shortcuts that the disk does not use (reload,
// full screen, developer tools, Ctrl and Alt combinations, the system key):
// the page lets the browser act on them.
bool LeftToBrowser(const BrowserKey& key);

}  // namespace console
