#pragma once

namespace console {

// The PC's sixteen text colours by their numbers; a background shows only
// the first eight (SetBackground keeps a number's low three bits). The
// console and the window stack take colours as plain numbers, so a name
// goes wherever a number does and stands for exactly that number.
enum Colour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

}  // namespace console
