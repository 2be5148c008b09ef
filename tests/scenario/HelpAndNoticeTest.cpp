/*
 * Checks the help screen and the notice window that F1 and F3 open over the main menu, and what
 * becomes of the key that closes them. Each test draws the menu, queues keys and runs the menu's
 * key loop until it wants a key the script does not hold; the presented screen, the window count
 * and the menu's state then tell how far the keys got. The menu alone has three windows open, and
 * a fourth means that the help or the notice is up.
 */
#include <gtest/gtest.h>

#include "console/Codes.h"
#include "tests/support/MenuFixture.h"

namespace menu {
namespace {

using testing_support::MenuFixture;
using testing_support::RowText;

class HelpAndNotice : public MenuFixture {
 protected:
  // The menu as it waits for its first key.
  console::ScreenBuffer MenuWaiting() {
    // The key loop runs once without a key so that Shown holds the menu as it stands at its wait.
    // The second drawing leaves a fresh menu for the caller, who queues keys and runs the loop
    // again.
    DrawMenu();
    EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
    DrawMenu();
    return Shown();
  }
  // Text at (x, y) of a window's inside, whose top-left cell is (left, top).
  std::string Inside(int left, int top, int x, int y, std::size_t length) const {
    // Both coordinates count from 1, hence the - 1 for each. In the help, whose inside starts at
    // (2, 2), the four letters at x = 33, y = 1 are columns 34 to 37 of screen row 2.
    return RowText(Shown(), top + y - 1, left + x - 1, left + x - 1 + static_cast<int>(length) - 1);
  }
  int InsideAttribute(int left, int top, int x, int y) const { return Shown().Attribute(left + x - 1, top + y - 1); }
};

// The help screen over the main menu; column 80 stays as the menu left it.
const testing_support::PictureFile kHelpScreen = testing_support::LoadPicture("help-screen");

// The notice window over the main menu.
const testing_support::PictureFile kNoticeWindow = testing_support::LoadPicture("notice-window");

TEST_F(HelpAndNotice, EachShowsItsScreenCellForCell) {
  // 59 and 61 are the scan codes of F1 and F3. MenuWaiting starts each round from a new menu,
  // since the round before ends with its window still open.
  const struct {
    std::uint8_t scanCode;
    const testing_support::PictureFile& picture;
  } cases[] = {{59, kHelpScreen}, {61, kNoticeWindow}};
  for (const auto& c : cases) {
    MenuWaiting();
    device.TypeExtended(c.scanCode);
    EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
    EXPECT_TRUE(ShowsPicture(c.picture)) << "scan code " << int(c.scanCode);
  }
}

TEST_F(HelpAndNotice, TheHelpScreenShowsEveryTextInItsPlaceAndColour) {
  MenuWaiting();
  device.TypeExtended(59);
  EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
  EXPECT_EQ(shelf.Windows().WindowCount(), 4);
  struct Text {
    int x, y;
    std::string text;
    int attribute;
  };
  const Text texts[] = {
      {33, 1, "HELP", 0x0F},
      {33, 2, "----", 0x0F},
      {58, 1, "ORVEL POETRY", 0x0E},
      {3, 3, "COMMAND                             OPERATION", 0x0E},
      {5, 5, "\x18 \x19      : Moves the red highlighter bar up and down the screen.", 0x0B},
      {5, 6, "\x1b\xd9       : Enters your selection once it is highlighted.", 0x0B},
      {2, 7, "CHOICE [ ]  : Enter the number or key of your choice.", 0x0B},
      {3, 8, "  ESC      : Exits from the program.", 0x0B},
      {3, 9, " F1 key    : Obtains help.", 0x0B},
      {3, 10, " F2 key    : Runs through the SETUP for the package.", 0x0B},
      {3, 13, "1.  Aldoria           :  First Collection.", 0x0B},
      {3, 14, "2.  Lumeris           :  Self Search poetry", 0x0B},
      {3, 15, "3.  Vanto             :  General poetry collection", 0x0B},
      {3, 16, "4.  Norvak            :  Poetry written in Norvak and USA", 0x0B},
      {3, 17, "5.  Selantara         :  From my first Selantara trip", 0x0B},
      {3, 18, "6.  Ombrela           :  An EGA experiment", 0x0B},
      {3, 19, "7.  Author's Notice   :  Copyrite Notice", 0x0B},
      {20, 23, "Press SPACE BAR when ready....", 0x0B},
  };
  for (const Text& t : texts) {
    EXPECT_EQ(Inside(2, 2, t.x, t.y, t.text.size()), t.text) << t.y;
    // The colour is sampled at one cell of each text, its second.
    EXPECT_EQ(InsideAttribute(2, 2, t.x + 1, t.y), t.attribute) << t.y;
  }
  // The inside is 77 columns wide, 2 to 78, between the frame's sides in columns 1 and 79.
  for (const int emptyRow : {4, 11, 12, 20, 21, 22}) EXPECT_EQ(Inside(2, 2, 1, emptyRow, 77), std::string(77, ' '));
  // Colons line up.
  for (int row = 5; row <= 10; ++row) EXPECT_EQ(Inside(2, 2, 14, row, 1), ":") << row;
  for (int row = 13; row <= 19; ++row) EXPECT_EQ(Inside(2, 2, 25, row, 1), ":") << row;
  // 201 and 188 are the top left and bottom right corners of a double frame in code page 437.
  // Together they show the help filling all 25 rows but only 79 columns.
  EXPECT_EQ(Shown().Character(1, 1), 201);
  EXPECT_EQ(Shown().Character(79, 25), 188);
  EXPECT_EQ(Shown().Character(80, 25), ' ');
}

TEST_F(HelpAndNotice, TheNoticeShowsItsTextsWithinItsWindow) {
  MenuWaiting();
  device.TypeExtended(61);
  EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
  EXPECT_EQ(Inside(11, 6, 3, 2, 41), "This program and the collection of poetry");
  EXPECT_EQ(Inside(11, 6, 3, 3, 16), "was written by :");
  EXPECT_EQ(Inside(11, 6, 3, 9, 48), "I won't ask for money.  There's really no point!");
  // These rows are indented: inside columns 3 to 9 are blank and the text begins in column 10.
  for (const int row : {5, 6, 7}) {
    EXPECT_EQ(Inside(11, 6, 3, row, 7), "       ") << row;
    EXPECT_NE(Inside(11, 6, 10, row, 1), " ") << row;
  }
  for (const int row : {11, 12, 13, 14}) EXPECT_NE(Inside(11, 6, 3, row, 1), " ") << row;
  // A row is blank only if all 57 inside columns are, screen columns 11 to 67.
  for (const int row : {1, 4, 8, 10, 15}) EXPECT_EQ(Inside(11, 6, 1, row, 57), std::string(57, ' ')) << row;
  for (int row = 1; row <= 15; ++row) {
    // Nothing wraps onto the next row's first columns.
    EXPECT_EQ(Inside(11, 6, 1, row, 2), "  ") << row;
  }
  for (const int row : {2, 3, 5, 6, 7, 9, 11, 12, 13, 14}) EXPECT_EQ(InsideAttribute(11, 6, 3, row), 0x0F) << row;
}

TEST_F(HelpAndNotice, AnyPlainKeyClosesThemAndIsUsedUp) {
  const console::ScreenBuffer menu = MenuWaiting();
  for (const std::uint8_t opener : {console::keys::kF1, console::keys::kF3}) {
    // To the menu, by its own help text, Esc means leaving and 3 a choice. That the loop is still
    // waiting afterwards shows the key went no further than the window.
    for (const char* closer : {"\x1b", "\r", "q", " ", "3"}) {
      DrawMenu();
      device.TypeExtended(opener);
      device.Type(closer);
      EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
      EXPECT_EQ(shelf.Windows().WindowCount(), 3) << closer;
      // The loop goes on; the notice's 'V' never leaves it.
      EXPECT_EQ(shelf.State().choiceCode, opener == 61 ? 'V' : 'Z') << closer;
      EXPECT_EQ(Shown(), menu) << closer;  // every cell as before
      // "Choice :  [ ]" fills columns 27 to 39 of row 20, so 38 is the blank between the brackets.
      EXPECT_EQ(device.presentedCursorX, 38);
      EXPECT_EQ(device.presentedCursorY, 20);
    }
  }
}

TEST_F(HelpAndNotice, AnExtendedClosingKeyLeavesItsSecondCodeToTheMenu) {
  struct Case {
    std::uint8_t opener, closer;
    int windows;  // open while waiting afterwards
    char choice;
    int selection;
  };
  // The closing key arrives as 0 and then its scan code. The 0 closes the window and the menu
  // reads the second code: 59 and 61 open a window again, 80 moves the highlight from 1 to 2, and
  // 72 moves it up from 1 round to 7.
  const Case cases[] = {
      {59, 59, 4, 'Z', 1},  // F1 on the help opens it again
      {61, 61, 4, 'Z', 1},  // F3 on the notice likewise
      {59, 80, 3, 'Z', 2},  // Down closes it and moves the highlight
      {61, 72, 3, 'Z', 7},
  };
  for (const Case& c : cases) {
    // A new menu puts the window count back to three and the highlight back on 1, whatever the
    // case before left.
    DrawMenu();
    device.TypeExtended(c.opener);
    device.TypeExtended(c.closer);
    EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
    EXPECT_EQ(shelf.Windows().WindowCount(), c.windows);
    EXPECT_EQ(shelf.State().selection, c.selection);
  }
  for (const std::uint8_t opener : {console::keys::kF1, console::keys::kF3}) {
    DrawMenu();
    device.TypeExtended(opener);
    device.TypeExtended(60);  // F2 closes it and chooses the setup
    // Needs no RunUntilWait: choosing the setup ends the key loop, which returns with W as the
    // choice.
    shelf.RunMenuKeys();
    EXPECT_EQ(shelf.State().choiceCode, 'W');
  }
}

TEST_F(HelpAndNotice, TheSemicolonAndEqualsKeysOpenThemAsF1AndF3Do) {
  MenuWaiting();
  // The character ; has code 59 and = has code 61, the same as the second codes of F1 and F3, and
  // the menu acts on them without a 0 in front.
  device.Type(";");
  EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
  EXPECT_EQ(RowText(Shown(), 2, 34, 37), "HELP");
  // The help is still open from the first half, so the menu is drawn anew; otherwise = would only
  // close it.
  DrawMenu();
  device.Type("=");
  EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
  // The notice's inside starts at (11, 6), so its text at x = 3, y = 2 begins in column 13 of row
  // 7.
  EXPECT_EQ(RowText(Shown(), 7, 13, 28), "This program and");
}

}  // namespace
}  // namespace menu
