#include <array>

#include "console/Colours.h"
#include "menu/Shelf.h"

namespace menu {

namespace {

using enum console::Colour;

struct Line {
  int row;
  std::string_view text;
};

// The help's lines in light cyan, below the two lines that start with arrow glyphs.
constexpr std::array<Line, 11> kHelpLines = {{
    {8, "  ESC      : Exits from the program."},
    {9, " F1 key    : Obtains help."},
    {10, " F2 key    : Runs through the SETUP for the package."},
    {13, "1.  Aldoria           :  First Collection."},
    {14, "2.  Lumeris           :  Self Search poetry"},
    {15, "3.  Vanto             :  General poetry collection"},
    {16, "4.  Norvak            :  Poetry written in Norvak and USA"},
    {17, "5.  Selantara         :  From my first Selantara trip"},
    {18, "6.  Ombrela           :  An EGA experiment"},
    {19, "7.  Author's Notice   :  Copyrite Notice"},
    {23, "Press SPACE BAR when ready...."},
}};

// The notice's lines, all at column 3: the fixed ones, the author's credit
// and address, and the terms on which the poems may be passed on.
constexpr std::array<Line, 10> kNoticeLines = {{
    {2, "This program and the collection of poetry"},
    {3, "was written by :"},
    {5, "       Edwin Tallis Orvel, of Orvel Poetry"},
    {6, "       14 Lantern Row, Hollowmere"},
    {7, "       Brennoch Vale  VK4 7QT"},
    {9, "I won't ask for money.  There's really no point!"},
    {11, "The poems on this disk are the author's own work and"},
    {12, "remain his copyright.  You may copy the disk whole and"},
    {13, "give it away, or show the poems on any screen, so long"},
    {14, "as nothing is changed, sold or passed off as another's."},
}};

}  // namespace

void Shelf::ShowHelp() {
  OpenWindow(1, 1, 79, 25, kBlack, kBlack, kWhite, kBlack);
  const console::ShowingScreen showing(console_, console::Screen::kHelp);
  console_.SetTextColour(kWhite);
  WriteAt(33, 1, "HELP");
  WriteAt(33, 2, "----");
  console_.SetTextColour(kYellow);
  WriteAt(58, 1, "ORVEL POETRY");
  WriteAt(3, 3, "COMMAND                             OPERATION");
  console_.SetTextColour(kLightCyan);
  console_.MoveCursor(5, 5);
  console_.WriteChar(24);  // up arrow
  console_.WriteChar(32);
  console_.WriteChar(25);  // down arrow
  console_.WriteText("      : Moves the red highlighter bar up and down the screen.");
  console_.MoveCursor(5, 6);
  console_.WriteChar(27);   // left arrow and a box corner: the Enter key
  console_.WriteChar(217);
  console_.WriteText("       : Enters your selection once it is highlighted.");
  WriteAt(2, 7, "CHOICE [ ]  : Enter the number or key of your choice.");
  for (const Line& line : kHelpLines) {
    // The closing line stands at column 20, the others at column 3.
    WriteAt(line.row == 23 ? 20 : 3, line.row, line.text);
  }
  [[maybe_unused]] const std::uint8_t closingKey = console_.GetKey();
  windows_.CloseWindow();
}

void Shelf::ShowNotice() {
  OpenWindow(10, 5, 68, 21, kBlack, kBlack, kWhite, kBlack);
  const console::ShowingScreen showing(console_, console::Screen::kNotice);
  console_.SetTextColour(kWhite);
  for (const Line& line : kNoticeLines) WriteAt(3, line.row, line.text);
  [[maybe_unused]] const std::uint8_t closingKey = console_.GetKey();
  windows_.CloseWindow();
}

}  // namespace menu
