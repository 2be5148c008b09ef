/*
 * Decides how many colours a terminal gets and maps the PC's sixteen colours onto what it can
 * show. ChooseColourDepth weighs the environment against the terminal database, and the other
 * functions give a colour's RGB value, nearest palette entry or ANSI number. Each of these masks
 * the colour number, so no value can index outside its table.
 */
#include "console/terminal/ColourDepth.h"

#include <array>
#include <limits>

namespace console {

namespace {

// The xterm 256-colour palette from entry 16 on: a 6 x 6 x 6 cube, then 24 greys.
Rgb Palette256(int index) {
  if (index < 232) {
    static constexpr std::array<std::uint8_t, 6> kLevels = {0, 95, 135, 175, 215, 255};
    // The cube index is a three-digit number in base 6, red first: entry 130 is 114 = 3, 1, 0 and
    // gives (175, 95, 0).
    const int cube = index - 16;
    return {kLevels[static_cast<std::size_t>(cube / 36)], kLevels[static_cast<std::size_t>((cube / 6) % 6)],
            kLevels[static_cast<std::size_t>(cube % 6)]};
  }
  // The greys run from 8 at entry 232 to 238 at entry 255.
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return {grey, grey, grey};
}

int DistanceSquared(Rgb a, Rgb b) {
  const int red = a.red - b.red;
  const int green = a.green - b.green;
  const int blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

Rgb CgaColour(int colour) { return kCgaPalette[static_cast<std::size_t>(colour & 15)]; }

int Nearest256Colour(int colour) {
  // The search runs once, on first use. Brown, (170, 85, 0), lands on entry 130, at a squared
  // distance of 25 + 100 + 0 = 125.
  static const std::array<int, 16> nearest = [] {
    std::array<int, 16> table{};
    for (int c = 0; c < 16; ++c) {
      int best = 16;
      int bestDistance = std::numeric_limits<int>::max();
      for (int index = 16; index < 256; ++index) {
        const int distance = DistanceSquared(kCgaPalette[static_cast<std::size_t>(c)], Palette256(index));
        // The strict comparison keeps the lowest entry on a tie.
        if (distance < bestDistance) {
          best = index;
          bestDistance = distance;
        }
      }
      table[static_cast<std::size_t>(c)] = best;
    }
    return table;
  }();
  return nearest[static_cast<std::size_t>(colour & 15)];
}

int AnsiColour(int colour) {
  // The two orders have the red and blue bits swapped, so 1 and 4 trade places, as do 3 and 6.
  static constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[static_cast<std::size_t>(colour & 7)];
}

ColourDepth ChooseColourDepth(std::string_view term, std::string_view colourTerm, int colours,
                              bool directColour) {
  // This comes first, so a dumb or unnamed terminal stays monochrome whatever COLORTERM claims.
  if (term.empty() || term == "dumb") return ColourDepth::kMonochrome;
  if (colourTerm == "truecolor" || colourTerm == "24bit" || directColour) return ColourDepth::kTrueColour;
  if (colours < 0) {
    // A terminal the database does not know: judge by its name.
    if (term.find("256color") != std::string_view::npos) return ColourDepth::k256;
    if (term.find("mono") != std::string_view::npos || StartsWith(term, "vt")) return ColourDepth::kMonochrome;
    return ColourDepth::k16;
  }
  // Counts in between round down to a depth the terminal can surely show: 88 colours gives k16.
  if (colours >= 256) return ColourDepth::k256;
  if (colours >= 16) return ColourDepth::k16;
  if (colours >= 8) return ColourDepth::k8;
  return ColourDepth::kMonochrome;
}

}  // namespace console
