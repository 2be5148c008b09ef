#pragma once

#include <cstdint>
#include <string_view>

#include "console/PcTables.h"

namespace console {

// How many colours the terminal can show, best first.
enum class ColourDepth {
  kTrueColour,  // the exact CGA palette as RGB
  k256,         // the nearest entries of the 256-colour palette
  k16,          // the sixteen ANSI colours
  k8,           // eight colours, bold for the bright ones
  kMonochrome,  // bold and reverse video only
};

// The PC's sixteen text colours as the CGA shows them (brown is #AA5500).
Rgb CgaColour(int colour);

// The entry of the 256-colour palette nearest to each CGA colour, taken from
// the fixed cube and grey ramp (16 to 255), whose colours do not depend on
// the terminal's theme.
int Nearest256Colour(int colour);

// ANSI colour number (0 to 7) of a DOS colour's low three bits: the two
// orders differ (DOS 1 is blue, ANSI 1 is red).
int AnsiColour(int colour);

// Picks the depth from what the terminal database says (`colours` is its
// colour count, -1 when it does not know the terminal; `directColour` its
// RGB or Tc flag) and the environment's TERM and COLORTERM.
ColourDepth ChooseColourDepth(std::string_view term, std::string_view colourTerm, int colours,
                              bool directColour);

}  // namespace console
