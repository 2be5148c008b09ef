/*
 * Shows the document named in state_ a page at a time in the reader's colours. The window opens
 * first, then the document, whose success or failure sets the flag that the page loop runs on.
 * Space moves to the next page and ESC ends the loop.
 */
#include "console/Codes.h"
#include "console/Colours.h"
#include "menu/Shelf.h"

namespace menu {

namespace {
using enum console::Colour;

// The reading window spans rows 1 to 25, and its frame leaves 23 inside.
constexpr int kLinesPerPage = 23;
// One less than the 77 columns inside the frame.
constexpr std::size_t kShownLineLength = 76;
constexpr std::uint8_t kKeyBarKey = console::keys::kF1;  // F1's second code, or ';'
}  // namespace

void Shelf::OpenReadingWindow() {
  OpenWindow(1, 1, 79, 25, kBlack, kBlack, kWhite, kBlack);
  console_.SetBackground(settings_.backgroundColour & 0xFF);
  console_.ClearWindow();
  console_.SetTextColour(settings_.printColour & 0xFF);
}

void Shelf::PageDocument() {
  OpenReadingWindow();
  OpenDocument();
  pager_.firstPage = true;
  while (pager_.continueFlag) {
    const console::ShowingScreen showing(console_, console::Screen::kPager, state_.choiceCode - '0');
    console_.ClearWindow();
    ShowPage();
    // Written after the page, over its last row.
    if (pager_.firstPage) WriteAt(30, 23, "F1 - HELP");
    console_.MoveCursor(1, 23);
    do {
      pager_.keyCode = console_.GetKey();
      // ShowKeyBar replaces keyCode with the key that closed the bar, so Space or ESC pressed
      // there acts at once, while a second F1 just closes the bar and the loop waits again.
      if (pager_.keyCode == kKeyBarKey) ShowKeyBar();
      if (pager_.keyCode == console::keys::kEsc) pager_.continueFlag = false;
    } while (pager_.keyCode != console::keys::kSpace && pager_.keyCode != console::keys::kEsc);
    pager_.firstPage = false;
  }
  // Closes the reading window; after a missing document the stack is empty
  // and this does nothing.
  windows_.CloseWindow();
  document_.Close();
}

void Shelf::OpenDocument() {
  // Set before the attempt because a failure below turns it off, which makes PageDocument skip its
  // loop.
  pager_.continueFlag = true;
  if (document_.Open(PathOf(state_.documentName))) return;
  OpenWindow(10, 10, 70, 12, kWhite, kBlack, kWhite, kBlack);
  const console::ShowingScreen showing(console_, console::Screen::kMissingDocument);
  WriteAt(5, 1, "This poetry collection is NOT present on this disk");
  pager_.continueFlag = false;
  console_.GetKey();
  windows_.CloseWindow();  // the message
  windows_.CloseWindow();  // the reading window
}

void Shelf::ShowPage() {
  for (pager_.lineCounter = 1; pager_.lineCounter <= kLinesPerPage; ++pager_.lineCounter) {
    // Reading continues where the previous page stopped, so pages only go forward.
    pager_.lineBuffer = document_.ReadLine(kShownLineLength);
    console_.MoveCursor(1, pager_.lineCounter);
    console_.WriteText(pager_.lineBuffer);
  }
}

void Shelf::ShowKeyBar() {
  OpenWindow(5, 23, 75, 25, kWhite, kBlack, kWhite, kBlack);
  const console::ShowingScreen showing(console_, console::Screen::kPagerKeyBar, state_.choiceCode - '0');
  console_.SetTextColour(kWhite);
  WriteAt(5, 1, "F1 - HELP         ESC - Escape          SPACEBAR - Next Page");
  pager_.keyCode = console_.GetKey();
  windows_.CloseWindow();
}

}  // namespace menu
