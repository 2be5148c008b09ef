#pragma once

#include <string>

#include "console/ScreenBuffer.h"
#include "tests/e2e/PtyTerminal.h"
#include "tests/support/PictureFile.h"

namespace e2e {

// The 80 x 25 screen that libvterm shows, read back as the PC's cells: each
// glyph as its code page 437 code, each cell's colours (exact CGA colours,
// as a true-colour terminal gets them) as an attribute byte. The terminal's
// default colours read as light grey on black, the PC's bare screen.
struct ReadBackScreen {
  console::ScreenBuffer screen;
  std::string error;  // the first cell that shows what the PC could not; empty when none
};
ReadBackScreen ReadBack(const PtyTerminal& terminal);

// Empty when the screen read back shows `picture` cell for cell, as a reader
// sees it (a blank's text colour does not show); otherwise what differs.
std::string PictureDifference(const ReadBackScreen& shown, const testing_support::PictureFile& picture);

}  // namespace e2e
