#pragma once

#include <cstdint>

namespace console {

// The key codes that the programs test, as GetKey returns them: plain keys
// as their character, a key without a character as 0 and then its scan code.
namespace keys {
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kSpace = 32;
inline constexpr std::uint8_t kLowerCaseY = 121;
// Second codes of the extended keys; the characters ; < = H P share them.
inline constexpr std::uint8_t kF1 = 59;
inline constexpr std::uint8_t kF2 = 60;
inline constexpr std::uint8_t kF3 = 61;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kDown = 80;
}  // namespace keys

// Control codes in text: the ones the console's writing acts on, and the
// ones that end lines and texts in the files the programs read and write.
namespace text {
inline constexpr std::uint8_t kBell = 7;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kLineFeed = 10;
inline constexpr std::uint8_t kCarriageReturn = 13;
inline constexpr std::uint8_t kEndOfText = 26;
inline constexpr std::uint8_t kEscape = 27;
}  // namespace text

}  // namespace console
