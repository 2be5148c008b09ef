/*
 * Draws the main menu and turns key presses into a choice code that ends the key loop. Drawing
 * leaves three windows open with the menu box last, and the key loop writes its entry lines and
 * cursor into that box, so it has to run after the drawing. Help, the notice and the exit question
 * open over the box and close again before the lines are redrawn. The selection and the choice
 * code in state_ carry the result out.
 */
#include <array>

#include "console/Codes.h"
#include "console/Colours.h"
#include "menu/MenuLayout.h"
#include "menu/Shelf.h"

namespace menu {

namespace {

using enum console::Colour;

constexpr std::array<std::string_view, 7> kDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kEntries = 7;
constexpr int kHighlight = kRed;
constexpr int kPlain = kBlack;
constexpr int kChoiceFieldX = 21;
constexpr int kChoiceFieldY = 16;

namespace keys = console::keys;

}  // namespace

void Shelf::DrawMainMenu() {
  console_.SetBackground(kBlack);
  console_.ClearWindow();

  OpenWindow(1, 1, 79, 3, kBlue, kLightGrey, kBlue, kLightGrey);  // the title bar
  state_.date = platform_.Today();
  console_.SetTextColour(kLightCyan);
  console_.MoveCursor(60, 1);
  // The remainder keeps the index inside the seven names whatever the platform returns.
  console_.WriteText(kDayNames[state_.date.dayOfWeek % 7]);
  console_.WriteChar(' ');
  console_.WriteNumber(state_.date.day);
  console_.WriteChar(' ');
  console_.WriteText(kMonthNames[static_cast<std::size_t>((state_.date.month + 11) % 12)]);  // month 1 is entry 0
  console_.WriteChar(' ');
  console_.WriteNumber(state_.date.year);
  console_.SetTextColour(kLightBlue);
  WriteAt(25, 1, "ORVEL POETRY  1980-1990");
  console_.SetTextColour(kLightCyan);
  WriteAt(4, 1, "MAIN MENU");

  OpenWindow(1, 23, 79, 25, kBlue, kLightGrey, kBlue, kLightGrey);  // the menu key bar
  console_.SetTextColour(kYellow);
  WriteAt(2, 1, "F1-Help  F2-SetUp");
  console_.SetTextColour(kLightCyan);
  WriteAt(21, 1, "Select by number or use arrow keys.");
  console_.SetTextColour(kYellow);
  WriteAt(57, 1, "F3-NOTICE  ESC-Exit");

  OpenWindow(kMenuBoxLeft, kMenuBoxTop, kMenuBoxRight, kMenuBoxBottom, kWhite, kBlack, kWhite, kBlack);  // the menu box
  state_.selection = 1;
  for (int entry = 1; entry <= kEntries; ++entry) DrawEntryLine(entry, entry == 1 ? kHighlight : kPlain);
  console_.SetTextColour(kRed);
  WriteAt(10, 16, "Choice :  [ ]");
  // The prompt starts at column 10, which puts its brackets at 20 and 22 and the cursor on the
  // blank between them.
  console_.MoveCursor(kChoiceFieldX, kChoiceFieldY);
}

// Expects an entry from 1 to 7, as the table is indexed without a check. The text colour is the
// caller's, and the background stays set afterwards.
void Shelf::DrawEntryLine(int entry, int background) {
  console_.SetBackground(background);
  WriteAt(kEntryLabelX, EntryLabelY(entry), kCollections[static_cast<std::size_t>(entry - 1)].label);
}

void Shelf::RunMenuKeys() {
  state_.selection = 1;
  for (;;) {
    const console::ShowingScreen showing(console_, console::Screen::kMenu, state_.selection);
    state_.lastKey = console_.GetKey();
    // Cleared for every key, so that a 'V' from an earlier pass does not show the notice again.
    state_.choiceCode = 'Z';
    const std::uint8_t key = state_.lastKey;
    if (key == keys::kF1) {
      ShowHelp();
    } else if (key == keys::kF2) {
      state_.choiceCode = 'W';
    } else if (key == keys::kF3) {
      state_.choiceCode = 'V';
    } else if (key == keys::kDown) {
      ++state_.selection;
    } else if (key == keys::kUp) {
      --state_.selection;
    } else if (key == keys::kEsc) {
      ConfirmExit();
    } else if (key == keys::kEnter) {
      // The selection was wrapped at the end of the previous pass, so it is within 1 to 7 here.
      ChoiceFromSelection();
    } else if (key >= '1' && key <= '7') {
      state_.choiceCode = static_cast<char>(key);
    }
    if (state_.choiceCode == 'V') ShowNotice();
    if (state_.selection == kEntries + 1) state_.selection = 1;
    if (state_.selection == 0) state_.selection = kEntries;

    // The line highlighted before any one-step move is always among these three.
    const int before = state_.selection == 1 ? kEntries : state_.selection - 1;
    const int after = state_.selection == kEntries ? 1 : state_.selection + 1;
    console_.SetTextColour(kWhite);
    DrawEntryLine(before, kPlain);
    DrawEntryLine(state_.selection, kHighlight);
    // Drawn with the plain background last, so the highlight colour does not stay set for later
    // writing.
    DrawEntryLine(after, kPlain);
    console_.MoveCursor(kChoiceFieldX, kChoiceFieldY);

    const char choice = state_.choiceCode;
    // 'Z' and 'V' keep the loop going, while a digit or 'W' returns to the caller. '0' comes from
    // a confirmed exit.
    if ((choice >= '0' && choice <= '7') || choice == 'W') return;
  }
}

// Gives Enter the same code as typing the number: selection 3 becomes '3'.
void Shelf::ChoiceFromSelection() { state_.choiceCode = static_cast<char>('0' + state_.selection); }

// Only a yes changes the choice code. Enter accepts the N shown and leaves the 'Z' set by
// RunMenuKeys, so the menu carries on; other keys put the N back and ask again.
void Shelf::ConfirmExit() {
  OpenWindow(15, 12, 64, 15, kWhite, kBlack, kWhite, kBlack);
  const console::ShowingScreen showing(console_, console::Screen::kExitQuestion);
  WriteAt(5, 1, "Are you sure you want to exit? [ ]");
  std::uint8_t key = 0;  // the exit question's own last key
  do {
    console_.SetTextColour(kRed);
    console_.MoveCursor(37, 1);
    console_.WriteChar('N');
    console_.MoveCursor(37, 1);
    key = console_.GetKey();
    if (key == keys::kLowerCaseY) state_.choiceCode = '0';
  } while (key != keys::kEnter && key != keys::kLowerCaseY);
  windows_.CloseWindow();
}

}  // namespace menu
