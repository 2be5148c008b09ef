#pragma once

#include <cstdint>
#include <optional>

#include "console/ConsoleDevice.h"

namespace console {

// The PC keyboard's keys without a character, as every realisation names
// them before turning them into BIOS scan codes.
enum class NamedKey { kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
                      kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown,
                      kInsert, kDelete, kCentre };

struct KeyModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

// The extended key the PC's BIOS gives for `key` with `modifiers`: Ctrl
// wins over Alt, Alt over Shift.
InputEvent NamedKeyEvent(NamedKey key, KeyModifiers modifiers);

// Scan code of Alt with a key that has a character, named by that
// character on a US keyboard ('a' and 'A' alike); nothing when the PC has none.
std::optional<std::uint8_t> AltScanCode(char c);

}  // namespace console
