#pragma once

#include "console/terminal/ColourDepth.h"

namespace console {

// Asks the terminal database and the environment how many colours the
// terminal on standard output shows.
ColourDepth DetectColourDepth();

}  // namespace console
