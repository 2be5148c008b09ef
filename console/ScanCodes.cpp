/*
 * Turns keys that yield no character into the BIOS scan codes a PC gives for them. Named keys go
 * through ScanCodesOf, which returns all four modifier forms at once, and NamedKeyEvent then picks
 * one. Alt with a character key has its own lookup, AltScanCode, which may find nothing.
 */
#include "console/ScanCodes.h"

#include <array>

namespace console {

namespace {

// BIOS scan codes: plain, Shift, Ctrl and Alt forms of each key.
struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

ScanCodes ScanCodesOf(NamedKey key) {
  const int index = static_cast<int>(key);
  // F1 to F10 must stay the first ten enumerators, in order, because their codes are computed from
  // the enumerator's value. F3 has index 2 and gives 61, 86, 96 and 106.
  if (key <= NamedKey::kF10) {
    const auto n = static_cast<std::uint8_t>(index);
    return {static_cast<std::uint8_t>(59 + n), static_cast<std::uint8_t>(84 + n),
            static_cast<std::uint8_t>(94 + n), static_cast<std::uint8_t>(104 + n)};
  }
  switch (key) {
    // F11 and F12 do not continue the runs of the first ten, so they are listed.
    case NamedKey::kF11: return {133, 135, 137, 139};
    case NamedKey::kF12: return {134, 136, 138, 140};
    // Shift leaves the grey cursor keys as they are on the PC.
    case NamedKey::kUp: return {72, 72, 141, 152};
    case NamedKey::kDown: return {80, 80, 145, 160};
    case NamedKey::kLeft: return {75, 75, 115, 155};
    case NamedKey::kRight: return {77, 77, 116, 157};
    case NamedKey::kHome: return {71, 71, 119, 151};
    case NamedKey::kEnd: return {79, 79, 117, 159};
    case NamedKey::kPageUp: return {73, 73, 132, 153};
    case NamedKey::kPageDown: return {81, 81, 118, 161};
    case NamedKey::kInsert: return {82, 82, 146, 162};
    case NamedKey::kDelete: return {83, 83, 147, 163};
    // Of the named keys only kCentre gets here.
    default: return {76, 76, 143, 76};
  }
}

}  // namespace

InputEvent NamedKeyEvent(NamedKey key, KeyModifiers modifiers) {
  const ScanCodes codes = ScanCodesOf(key);
  // The order of the tests is the precedence: Ctrl and Alt with Up gives 141, the Ctrl form.
  if (modifiers.ctrl) return InputEvent::Extended(codes.ctrl);
  if (modifiers.alt) return InputEvent::Extended(codes.alt);
  if (modifiers.shift) return InputEvent::Extended(codes.shift);
  return InputEvent::Extended(codes.plain);
}

std::optional<std::uint8_t> AltScanCode(char c) {
  // Indexed by place in the alphabet, while the values follow the keyboard's rows: 'c' is entry 2
  // and gives 46.
  static constexpr std::array<std::uint8_t, 26> kLetters = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a to m
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n to z
  };
  if (c >= 'a' && c <= 'z') return kLetters[static_cast<std::size_t>(c - 'a')];
  if (c >= 'A' && c <= 'Z') return kLetters[static_cast<std::size_t>(c - 'A')];
  // '1' to '9' give 120 to 128. '0' comes after '9' on the keyboard, so it has 129 and needs its
  // own case below.
  if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(120 + (c - '1'));
  switch (c) {
    case '0': return 129;
    case '-': return 130;
    case '=': return 131;
    case '[': return 26;
    case ']': return 27;
    case ';': return 39;
    case '\'': return 40;
    case '`': return 41;
    case '\\': return 43;
    case ',': return 51;
    case '.': return 52;
    case '/': return 53;
    // Either of the two codes a terminal may send for Backspace is accepted.
    case 0x7F:
    case 0x08: return 14;  // Backspace
    case 0x0D: return 28;  // Enter
    case 0x09: return 165;  // Tab
    default: return std::nullopt;
  }
}

}  // namespace console
