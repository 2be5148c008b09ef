/*
 * Plays scripted keys into the main menu and checks what they leave behind: screen cells and
 * colours, the selection, the choice code, the open windows and the cursor. A test queues its keys
 * first and then runs the loop that reads them. Keys that choose something make RunMenuKeys
 * return, so those tests call it directly; where the loop should still be waiting when the keys
 * run out, the call goes through RunUntilWait, which must give true. DrawMenu puts the selection
 * back on entry 1, so the cases of one test can share a fixture.
 */
#include <gtest/gtest.h>

#include "menu/MenuLayout.h"
#include "tests/support/MenuFixture.h"

namespace menu {
namespace {

using testing_support::MenuFixture;
using testing_support::RowHasAttribute;
using testing_support::RowText;

// In these helpers one cell stands for a whole entry line: the one at kEntryColumn, where the
// label starts.
class MainMenu : public MenuFixture {
 protected:
  // Which entries show highlighted (white on red) on `screen`.
  static std::vector<int> Highlighted(const console::ScreenBuffer& screen) {
    std::vector<int> entries;
    for (int entry = 1; entry <= 7; ++entry) {
      if (screen.Attribute(kEntryColumn, EntryRow(entry)) == 0x4F) entries.push_back(entry);
    }
    return entries;
  }
  // Marks every entry line so that a redraw of it shows.
  void MarkEntryLines() {
    for (int entry = 1; entry <= 7; ++entry) console.Screen().SetCell(kEntryColumn, EntryRow(entry), '#', 0x0F);
  }
  // An entry counts as redrawn once its '#' has been replaced, so MarkEntryLines has to run first.
  // The result is in ascending order, and the expected lists must be too: a redraw of 6, 7 and 1
  // reads {1, 6, 7}.
  std::vector<int> RedrawnEntries() const {
    std::vector<int> entries;
    for (int entry = 1; entry <= 7; ++entry) {
      if (console.Screen().Character(kEntryColumn, EntryRow(entry)) != '#') entries.push_back(entry);
    }
    return entries;
  }
};

TEST_F(MainMenu, DrawsTheTitleBarTheKeyBarAndTheMenuBox) {
  DrawMenu();
  const console::ScreenBuffer& screen = console.Screen();
  // Corner, 77 line characters and corner fill columns 1 to 79; the space at the end is column 80,
  // which the menu leaves alone.
  EXPECT_EQ(RowText(screen, 1, 1, 80), "\xc9" + std::string(77, '\xcd') + "\xbb ");
  EXPECT_EQ(RowText(screen, 2, 1, 80),
            "\xba   MAIN MENU            ORVEL POETRY  1980-1990            Mon 3 Sep 1990    \xba ");
  EXPECT_EQ(RowText(screen, 3, 1, 80), "\xc8" + std::string(77, '\xcd') + "\xbc ");
  EXPECT_TRUE(RowHasAttribute(screen, 1, 1, 79, 0x71));  // blue on light grey
  EXPECT_EQ(screen.Attribute(5, 2), 0x7B);   // MAIN MENU: light cyan
  EXPECT_EQ(screen.Attribute(26, 2), 0x79);  // the title: light blue
  EXPECT_EQ(screen.Attribute(61, 2), 0x7B);  // the date: light cyan
  EXPECT_EQ(screen.Attribute(3, 2), 0x71);

  EXPECT_EQ(RowText(screen, 24, 1, 80),
            "\xba F1-Help  F2-SetUp  Select by number or use arrow keys. F3-NOTICE  ESC-Exit  \xba ");
  EXPECT_EQ(screen.Attribute(3, 24), 0x7E);
  EXPECT_EQ(screen.Attribute(22, 24), 0x7B);
  EXPECT_EQ(screen.Attribute(58, 24), 0x7E);

  EXPECT_EQ(RowText(screen, 4, 17, 62), "\xc9" + std::string(44, '\xcd') + "\xbb");
  EXPECT_EQ(RowText(screen, 22, 17, 62), "\xc8" + std::string(44, '\xcd') + "\xbc");
  for (int entry = 1; entry <= 7; ++entry) {
    const std::string label(kCollections[static_cast<std::size_t>(entry - 1)].label);
    // RowText takes its last column inclusively, hence the minus one: a label of 10 characters
    // ends 9 columns after kEntryColumn.
    const int labelEnd = kEntryColumn + static_cast<int>(label.size()) - 1;
    EXPECT_EQ(RowText(screen, EntryRow(entry), kEntryColumn, labelEnd), label);
    const int attribute = entry == 1 ? 0x4F : 0x0F;
    EXPECT_TRUE(RowHasAttribute(screen, EntryRow(entry), kEntryColumn, labelEnd, attribute));
  }
  EXPECT_EQ(RowText(screen, 20, 27, 39), "Choice :  [ ]");
  EXPECT_TRUE(RowHasAttribute(screen, 20, 27, 39, 0x04));
  // Column 80 is never covered.
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(screen.Character(80, y), ' ');
  EXPECT_EQ(shelf.State().selection, 1);
  EXPECT_EQ(shelf.Windows().WindowCount(), 3);

  EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
  // "Choice :  [ ]" starts at column 27 and the blank between its brackets is 11 characters
  // further on, which gives column 38.
  EXPECT_EQ(device.presentedCursorX, 38);  // in the choice field
  EXPECT_EQ(device.presentedCursorY, 20);
}

// The main menu as it waits for a key, Monday the 3rd of September 1990.
const testing_support::PictureFile kWaitingMenu = testing_support::LoadPicture("main-menu");

TEST_F(MainMenu, WaitsForAKeyShowingThisScreenCellForCell) {
  DrawMenu();
  EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
  EXPECT_TRUE(ShowsPicture(kWaitingMenu));
}

// The fourth number of a date is the weekday, counted from 0 for Sunday to 6 for Saturday. The
// field is 15 columns wide, 61 to 75, and the day has no leading zero, so "Mon 3 Sep 1990" with
// its 14 characters is followed by one blank.
TEST_F(MainMenu, TheDateIsWrittenAsDayNameDayMonthNameYear) {
  struct Case {
    CalendarDate date;
    std::string shown;
  };
  const Case cases[] = {
      {{1990, 9, 3, 1}, "Mon 3 Sep 1990 "},
      {{2026, 12, 31, 4}, "Thu 31 Dec 2026"},
      {{1985, 1, 12, 6}, "Sat 12 Jan 1985"},
      {{2000, 2, 20, 0}, "Sun 20 Feb 2000"},
  };
  for (const Case& c : cases) {
    // Set before the drawing, because that is when the date is read.
    platform.date = c.date;
    DrawMenu();
    EXPECT_EQ(RowText(console.Screen(), 2, 61, 75), c.shown);
  }
}

// A move redraws the new selection and both its neighbours, counted round the ring of seven. One
// of the neighbours is the entry just left, so its highlight goes whichever way the move went.
// Down on entry 7 selects 1 and redraws 7, 1 and 2. Code 72 is Up and 80 is Down.
TEST_F(MainMenu, TheHighlightWrapsBothWaysAndThreeLinesAreRedrawn) {
  struct Case {
    std::vector<int> before;  // scan codes typed first
    int key;                  // the key whose redraw is watched
    int selection;
    std::vector<int> redrawn;
  };
  const Case cases[] = {
      {{}, 72, 7, {1, 6, 7}},                    // Up on entry 1
      {{}, 80, 2, {1, 2, 3}},
      {{72}, 80, 1, {1, 2, 7}},                  // Down on entry 7
      {{80, 80, 80, 80, 80}, 80, 7, {1, 6, 7}},
      {{80, 80, 80, 80, 80, 80}, 80, 1, {1, 2, 7}},
      {{80}, 72, 1, {1, 2, 7}},
      {{80, 80, 80}, 72, 3, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    DrawMenu();
    for (const int code : c.before) device.TypeExtended(static_cast<std::uint8_t>(code));
    // An extended key's 0 is a step of its own that redraws too: mark after it.
    device.TypeCode(0);
    // Runs between the two codes of the key, once the redraw caused by the 0 is over; marks set
    // earlier would already be gone from the lines around the old selection.
    device.Then([this] { MarkEntryLines(); });
    device.TypeCode(static_cast<std::uint8_t>(c.key));
    EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
    EXPECT_EQ(shelf.State().selection, c.selection);
    EXPECT_EQ(RedrawnEntries(), c.redrawn);
    // The marks are looked up in the console's own buffer, the highlight in the frame last
    // presented, so the move must also have reached the display.
    EXPECT_EQ(Highlighted(Shown()), std::vector<int>{c.selection});
  }
}

// Plain keys are a single code, so the lines can be marked right after the drawing. 'P' is 80 and
// 'H' is 72, the second codes of Down and Up, and so they move the highlight; 'p' and 'h' have
// other codes and do not. The remaining keys leave the selection at 1 but still redraw 7, 1 and 2.
TEST_F(MainMenu, EveryKeyRedrawsTheLinesAroundTheSelection) {
  struct Case {
    const char* keys;  // typed after the menu is drawn
    int selection;
    std::vector<int> redrawn;
  };
  const Case cases[] = {
      {"0", 1, {1, 2, 7}}, {"8", 1, {1, 2, 7}}, {"9", 1, {1, 2, 7}}, {"h", 1, {1, 2, 7}},
      {"p", 1, {1, 2, 7}}, {"x", 1, {1, 2, 7}}, {"P", 2, {1, 2, 3}}, {"H", 7, {1, 6, 7}},
  };
  for (const Case& c : cases) {
    DrawMenu();
    MarkEntryLines();
    device.Type(c.keys);
    EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); })) << c.keys;
    EXPECT_EQ(shelf.State().selection, c.selection) << c.keys;
    EXPECT_EQ(RedrawnEntries(), c.redrawn) << c.keys;
    // 'Z' is the code as long as nothing has been chosen.
    EXPECT_EQ(shelf.State().choiceCode, 'Z') << c.keys;
  }
}

// Two Downs first put the highlight on entry 3, so a digit that dragged the selection along would
// show for every digit but 3 itself.
TEST_F(MainMenu, DigitsChooseAtOnceWithoutMovingTheHighlight) {
  for (const char digit : std::string("1234567")) {
    DrawMenu();
    device.TypeExtended(80);
    device.TypeExtended(80);
    device.TypeCode(static_cast<std::uint8_t>(digit));
    shelf.RunMenuKeys();
    EXPECT_EQ(shelf.State().choiceCode, digit);
    EXPECT_EQ(shelf.State().selection, 3);
    EXPECT_EQ(Highlighted(console.Screen()), std::vector<int>{3});
  }
}

// From entry 1 the first Up wraps to 7 and the second reaches 6. Enter then leaves the same code
// as typing the digit 6.
TEST_F(MainMenu, EnterChoosesTheHighlightedEntry) {
  DrawMenu();
  device.TypeExtended(72);
  device.TypeExtended(72);
  device.Type("\r");
  shelf.RunMenuKeys();
  EXPECT_EQ(shelf.State().choiceCode, '6');
}

// F2 arrives as 0 and then 60, and 60 is also the character '<', so both end in the same choice.
TEST_F(MainMenu, F2AndTheLessThanKeyChooseTheSetup) {
  for (const bool typed : {false, true}) {
    DrawMenu();
    if (typed) device.Type("<"); else device.TypeExtended(60);
    shelf.RunMenuKeys();
    EXPECT_EQ(shelf.State().choiceCode, 'W');
  }
}

TEST_F(MainMenu, AnExtendedKeyActsAsItsSecondCode) {
  DrawMenu();
  device.TypeExtended(49);  // Alt+N: 0, then '1'
  shelf.RunMenuKeys();
  EXPECT_EQ(shelf.State().choiceCode, '1');
}

class ExitQuestion : public MainMenu {};

// The exit question over the main menu, its N in red.
const testing_support::PictureFile kExitQuestion = testing_support::LoadPicture("exit-question");

TEST_F(ExitQuestion, ShowsThisScreenCellForCell) {
  DrawMenu();
  device.TypeCode(27);
  EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
  EXPECT_TRUE(ShowsPicture(kExitQuestion));
}

TEST_F(ExitQuestion, OnlyLowerCaseYConfirms) {
  DrawMenu();
  device.TypeCode(27);
  // Each ignored key leaves the question open and draws the N again.
  std::vector<std::string> seen;
  for (const char* ignored : {"Y", "n", "N", "\x1b", "q", " "}) {
    // Spoils the N before each key, so that finding it there afterwards proves a new drawing and
    // not a leftover.
    device.Then([this] { console.Screen().SetCell(52, 13, '?', 0x07); });
    device.Type(ignored);
    // Looks at the screen while the question is still open, between two keys. `ignored` is
    // captured by value because the callback runs after this loop has ended; `seen` is declared
    // outside it and may be a reference. An entry such as "Y N4" means key Y, N drawn again, four
    // windows: the menu's three and the question.
    device.Then([&, ignored] {
      seen.push_back(std::string(ignored) + (console.Screen().Character(52, 13) == 'N' ? " N" : " ?") +
                     std::to_string(shelf.Windows().WindowCount()));
    });
  }
  EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"Y N4", "n N4", "N N4", "\x1b N4", "q N4", "  N4"}));
  // The N is 36 characters into this text, which starts at column 16, hence the column 52 used
  // throughout.
  EXPECT_EQ(RowText(Shown(), 13, 16, 63), "    Are you sure you want to exit? [N]          ");
  EXPECT_EQ(Shown().Attribute(52, 13), 0x04);
  EXPECT_EQ(Shown().Attribute(20, 13), 0x0F);
  EXPECT_EQ(device.presentedCursorX, 52);
  EXPECT_EQ(device.presentedCursorY, 13);
}

TEST_F(ExitQuestion, EnterAnswersNoAndTheMenuGoesOnUnchanged) {
  DrawMenu();
  device.TypeExtended(80);
  console::ScreenBuffer before;
  // Taken after the Down and before the Escape, so the comparison below covers the highlight on
  // entry 2 as well as the cells the question had covered.
  device.Then([&] { before = console.Screen(); });
  device.TypeCode(27);
  device.Type("\r");
  EXPECT_TRUE(RunUntilWait([&] { shelf.RunMenuKeys(); }));
  EXPECT_EQ(shelf.Windows().WindowCount(), 3);
  EXPECT_EQ(shelf.State().selection, 2);
  EXPECT_EQ(shelf.State().choiceCode, 'Z');
  EXPECT_EQ(Shown(), before);
}

// The extended key arrives as 0 and then 121, the code of 'y'. The 0 leaves the question open, and
// the 121 confirms it.
TEST_F(ExitQuestion, LowerCaseYOrAnExtendedKeyEndingIn121Quits) {
  for (const bool altTwo : {false, true}) {
    DrawMenu();
    device.TypeCode(27);
    if (altTwo) device.TypeExtended(121); else device.Type("y");
    shelf.RunMenuKeys();
    // A confirmed exit yields '0', although the menu ignores a typed '0'. The question's window is
    // closed by then, which leaves the menu's three.
    EXPECT_EQ(shelf.State().choiceCode, '0');
    EXPECT_EQ(shelf.Windows().WindowCount(), 3);
  }
}

class MainLoop : public MenuFixture {};

TEST_F(MainLoop, AConfirmedExitEndsTheProgramOnABlackEmptyScreen) {
  device.Type("\x1by");
  shelf.Run();
  EXPECT_TRUE(shelf.State().quitFlag);
  EXPECT_EQ(shelf.Windows().WindowCount(), 0);
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(RowText(console.Screen(), y), std::string(80, ' '));
  // The mask keeps the background bits only; the foreground is left open.
  EXPECT_EQ(console.Screen().Attribute(40, 12) & 0x70, 0x00);  // black
  EXPECT_EQ(console.CursorX(), 1);
  EXPECT_EQ(console.CursorY(), 1);
}

TEST_F(MainLoop, TypingZeroDoesNotQuit) {
  device.Type("0");
  EXPECT_TRUE(RunUntilWait([&] { shelf.Run(); }));
  EXPECT_FALSE(shelf.State().quitFlag);
}

TEST_F(MainLoop, StartedProgramsComeBackToAFreshMenuWithEntryOneHighlighted) {
  device.TypeExtended(80);
  device.TypeExtended(80);
  device.Type("6");
  device.Type("7");
  EXPECT_TRUE(RunUntilWait([&] { shelf.Run(); }));
  EXPECT_EQ(platform.startedPrograms, (std::vector<std::string>{"Sela.exe", "Ombrela.exe"}));
  EXPECT_EQ(platform.dateReads, 3);  // the date is read at every drawing
  // The two Downs had moved the selection to 3, so 1 here shows that the menu was drawn anew after
  // a program ended.
  EXPECT_EQ(shelf.State().selection, 1);
  EXPECT_EQ(Shown().Attribute(kEntryColumn, EntryRow(1)), 0x4F);
  EXPECT_EQ(Shown().Attribute(kEntryColumn, EntryRow(3)), 0x0F);
  EXPECT_EQ(shelf.Windows().WindowCount(), 3);
}

TEST_F(MainLoop, TheBreakKeyEndsTheMenuWithoutTheExitQuestion) {
  device.TypeBreak();
  EXPECT_THROW(shelf.Run(), console::BreakExit);
  // The exception leaves with the menu's windows still open; an exit question would have made a
  // fourth.
  EXPECT_EQ(shelf.Windows().WindowCount(), 3);
}

TEST_F(MainLoop, ABreakWhileTheMainMenuDrawsEndsTheRunThere) {
  // Half way through the drawing, counted in the console's asks for the break key.
  const int before = device.breakChecks;
  DrawMenu();
  // Measures one undisturbed drawing, so that the break can be placed by proportion and not by a
  // fixed count.
  const int drawing = device.breakChecks - before;
  while (shelf.Windows().WindowCount() > 0) shelf.Windows().CloseWindow();
  // Wipes the trial drawing; otherwise its choice field would still be on row 20 and the check for
  // blanks there would fail.
  console.SetBackground(0);
  console.ClearWindow();

  device.Type("1");
  device.BreakAfterChecks(drawing / 2);
  EXPECT_THROW(shelf.RunMainLoop(), console::BreakExit);
  // The frame with the "^C" is the only one shown, and nothing was drawn after it.
  EXPECT_EQ(device.presentCount, 1);
  EXPECT_EQ(Shown(), console.Screen());
  const int caretRow = device.presentedCursorY - 1;
  // Finds the column of "^C" on the row above the cursor, or 0 if it is not there; columns count
  // from 1, so 0 cannot be a hit. The loop stops at 79 because it also looks at x + 1.
  const int caretColumn = [&] {
    for (int x = 1; x < 80; ++x) {
      if (Shown().Character(x, caretRow) == '^' && Shown().Character(x + 1, caretRow) == 'C') return x;
    }
    return 0;
  }();
  EXPECT_GT(caretColumn, 0);
  EXPECT_EQ(device.presentedCursorX, console.WindowLeft());  // the line end after it
  // The menu box's choice field, drawn last, never came; the key was not read.
  EXPECT_EQ(RowText(Shown(), 20, 27, 39), std::string(13, ' '));
  // The "1" typed above is still queued.
  EXPECT_FALSE(device.ScriptEmpty());
  EXPECT_LT(shelf.Windows().WindowCount(), 3);
}

}  // namespace
}  // namespace menu
