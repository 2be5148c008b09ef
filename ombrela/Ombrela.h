#pragma once

#include "console/Console.h"

namespace ombrela {

// Where the picture puts its umbrella, in screen cells.
inline constexpr int kShaftColumn = 46;      // the tip, the shaft and the middle of the canopy
inline constexpr int kCanopyTopRow = 7;      // first row the canopy covers
inline constexpr int kCanopyRimRow = 13;     // last row, with the rib tips hanging into its lower half
inline constexpr int kCanopyHalfWidth = 20;  // columns from the shaft to the rim's outer tips
inline constexpr int kGroundRow = 22;        // the wet street, rows 22 to 24

// Milliseconds a frame of the rain stays on the screen: about 12 frames a second.
inline constexpr int kFrameMilliseconds = 80;

// The umbrella in the rain: draws the whole screen, lets the rain fall until
// a key is pressed, takes that key (both codes of a key without a character),
// then leaves a cleared screen in light grey on black. With `maxFrames` at 0
// or more it also stops after that many frames, taking no key.
void RunOmbrela(console::Console& console, int maxFrames = -1);

}  // namespace ombrela
