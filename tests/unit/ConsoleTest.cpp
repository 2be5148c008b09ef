/*
 * Drives a Console on a scripted device that feeds it keys and breaks and records the sounds and
 * the frames presented. The tests write through the console, then read back its cells, attribute
 * and cursor. Two coordinate systems meet here, both counting from 1: the cursor is relative to
 * the window, while Screen() and SetWindow use positions on the whole 80 by 25 screen. A break
 * ends an operation by throwing BreakExit, and a wait with no keys left in the script throws
 * ScriptExhausted.
 */
#include "console/Console.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/ScreenText.h"
#include "tests/support/ScriptedDevice.h"

namespace console {
namespace {

using testing_support::RowText;
using testing_support::ScriptedDevice;
using testing_support::ScriptExhausted;

// The device is declared first because the console is built on it: members are made in this order
// and destroyed in reverse.
class ConsoleTest : public ::testing::Test {
 protected:
  ScriptedDevice device;
  Console console{device};
};

TEST(ConsoleStartUp, TakesTheAttributeUnderTheCursorWithoutBlinkAndClearsNothing) {
  ScriptedDevice device;
  ScreenBuffer screen;
  screen.SetCell(5, 3, 'Q', 0x9E);  // blinking yellow on blue
  screen.SetCell(1, 1, 'A', 0x07);
  Console console(device, screen, 5, 3);
  // 0x9E without the blink bit 0x80 is 0x1E; the yellow and the blue stay.
  EXPECT_EQ(console.TextAttribute(), 0x1E);
  EXPECT_EQ(console.CursorX(), 5);
  EXPECT_EQ(console.CursorY(), 3);
  EXPECT_EQ(console.WindowRight(), 80);
  EXPECT_EQ(console.WindowBottom(), 25);
  EXPECT_EQ(console.Screen().Character(1, 1), 'A');
  EXPECT_EQ(console.Screen().Character(5, 3), 'Q');
}

TEST_F(ConsoleTest, SetWindowAcceptsOnlyRectanglesOnTheScreen) {
  struct Case {
    int x1, y1, x2, y2;
    bool accepted;
  };
  const Case cases[] = {
      {1, 1, 80, 25, true}, {10, 5, 10, 5, true}, {0, 1, 80, 25, false}, {1, 0, 80, 25, false},
      {1, 1, 81, 25, false}, {1, 1, 80, 26, false}, {11, 5, 10, 9, false}, {10, 9, 20, 8, false},
  };
  for (const Case& c : cases) {
    // Every case starts from the same window and an off-home cursor, so a refused call shows by
    // leaving both as they were, and an accepted one by the cursor going to 1, 1.
    console.SetWindow(2, 2, 40, 12);
    console.MoveCursor(3, 4);
    console.SetWindow(c.x1, c.y1, c.x2, c.y2);
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
    if (c.accepted) {
      EXPECT_EQ(console.WindowLeft(), c.x1);
      EXPECT_EQ(console.WindowBottom(), c.y2);
      EXPECT_EQ(console.CursorX(), 1);
      EXPECT_EQ(console.CursorY(), 1);
    } else {
      EXPECT_EQ(console.WindowLeft(), 2);
      EXPECT_EQ(console.WindowBottom(), 12);
      EXPECT_EQ(console.CursorX(), 3);
      EXPECT_EQ(console.CursorY(), 4);
    }
  }
}

TEST_F(ConsoleTest, MoveCursorIgnoresPositionsOutsideTheWindow) {
  console.SetWindow(11, 11, 69, 13);  // 59 x 3
  console.MoveCursor(59, 3);
  EXPECT_EQ(console.CursorX(), 59);
  // In each pair one coordinate is in range and the other is not; the whole move is dropped, not
  // just the bad half.
  for (const auto& [x, y] : {std::pair{60, 1}, {0, 1}, {1, 0}, {1, 4}, {-3, 2}}) {
    console.MoveCursor(x, y);
    EXPECT_EQ(console.CursorX(), 59);
    EXPECT_EQ(console.CursorY(), 3);
  }
}

TEST_F(ConsoleTest, ColourRulesKeepTheOtherPartOfTheAttribute) {
  struct Case {
    int before;
    bool text;  // SetTextColour, else SetBackground
    int colour;
    int after;
  };
  // Text colour fills the low four bits and sends its bit 16 to the blink bit 0x80, so a colour
  // below 16 also stops blinking: 0xC7 with 7 gives 0x47. Background takes the low three bits and
  // leaves blink alone: 9 counts as 1, and 0x8F becomes 0x9F.
  const Case cases[] = {
      {0x47, true, 14, 0x4E},    {0x47, true, 0, 0x40},      {0x47, true, 30, 0xCE},   // 30: 14, blinking
      {0x47, true, 16, 0xC0},    {0x47, true, 255, 0xCF},    {0x47, true, 0x10F, 0x4F},  // low 8 bits only
      {0xC7, true, 7, 0x47},     {0x0F, false, 4, 0x4F},     {0x0F, false, 12, 0x4F},  // 12 shows as 4
      {0x8F, false, 9, 0x9F},    {0x7F, false, 0, 0x0F},     {0x0F, false, 255, 0x7F},
  };
  for (const Case& c : cases) {
    console.SetTextAttribute(static_cast<std::uint8_t>(c.before));
    if (c.text) console.SetTextColour(c.colour); else console.SetBackground(c.colour);
    EXPECT_EQ(console.TextAttribute(), c.after) << c.before << (c.text ? " text " : " background ") << c.colour;
  }
}

TEST_F(ConsoleTest, ControlCodesActAndEverythingElseIsDrawn) {
  struct Case {
    std::string text;
    int x, y;               // cursor after writing, from (5, 3)
    std::string rowThree;   // columns 1 to 8 of row 3 afterwards
  };
  // CR and LF are separate moves: one goes to column 1, the other down a row in the same column.
  // Backspace moves without erasing: after "a" the cursor is at 6, two steps back make 4, and z
  // lands to the left of the a. The zero byte needs an explicit length, as a plain literal would
  // end at it.
  const Case cases[] = {
      {"ab", 7, 3, "    ab  "},
      {"\x07", 5, 3, "        "},
      {"a\x08\x08z", 5, 3, "   za   "},
      {"\r", 1, 3, "        "},
      {"\n", 5, 4, "        "},
      {"\x1b\x01\x1a", 8, 3, "    \x1b\x01\x1a "},
      {std::string("\0", 1), 6, 3, std::string("    \0   ", 8)},
  };
  for (const Case& c : cases) {
    console.SetTextAttribute(7);
    console.ClearWindow();
    console.MoveCursor(5, 3);
    console.WriteText(c.text);
    EXPECT_EQ(console.CursorX(), c.x);
    EXPECT_EQ(console.CursorY(), c.y);
    EXPECT_EQ(RowText(console.Screen(), 3, 1, 8), c.rowThree);
  }
  // The device is shared by all the cases, so this also shows that the bell code alone made a
  // sound.
  EXPECT_EQ(device.sounds, std::vector<std::string>{"Bell"});
}

TEST_F(ConsoleTest, BackspaceStopsAtTheLeftEdge) {
  console.SetWindow(10, 5, 20, 6);
  // The cursor is already in the window's first column, so neither backspace moves it and the x is
  // drawn at the window's corner, 10, 5 on the screen.
  console.WriteText("\x08\x08x");
  EXPECT_EQ(console.Screen().Character(10, 5), 'x');
}

TEST_F(ConsoleTest, TextWrapsAtTheWindowsRightEdge) {
  console.SetWindow(11, 11, 15, 13);
  // The window is five columns wide: "abcde" fills row 1, and f and g take columns 1 and 2 of row
  // 2, which leaves the cursor at 3, 2.
  console.WriteText("abcdefg");
  EXPECT_EQ(RowText(console.Screen(), 11, 10, 16), " abcde ");
  EXPECT_EQ(RowText(console.Screen(), 12, 10, 16), " fg    ");
  EXPECT_EQ(console.CursorX(), 3);
  EXPECT_EQ(console.CursorY(), 2);
}

TEST_F(ConsoleTest, ScrollingMovesOnlyTheWindowAndBlanksTheNewRowInTheTextAttribute) {
  console.Screen().Fill('.', 0x07);
  console.SetWindow(3, 2, 6, 4);
  console.SetTextAttribute(0x1F);
  console.ClearWindow();
  // The window has three rows, so the third line end finds the cursor on the bottom one and
  // scrolls: "one" is lost, the other two move up, and the cursor stays on row 3. The dots around
  // the window show that nothing outside it moved.
  console.WriteText("one\r\ntwo\r\nsix\r\n");
  EXPECT_EQ(RowText(console.Screen(), 1, 1, 8), "........");
  EXPECT_EQ(RowText(console.Screen(), 2, 1, 8), "..two ..");
  EXPECT_EQ(RowText(console.Screen(), 3, 1, 8), "..six ..");
  EXPECT_EQ(RowText(console.Screen(), 4, 1, 8), "..    ..");
  EXPECT_EQ(RowText(console.Screen(), 5, 1, 8), "........");
  EXPECT_TRUE(testing_support::RowHasAttribute(console.Screen(), 4, 3, 6, 0x1F));
  EXPECT_EQ(console.CursorY(), 3);
}

TEST_F(ConsoleTest, WritingTheBottomRightCellScrollsAtOnce) {
  console.ClearWindow();
  console.MoveCursor(1, 25);
  console.WriteText("last row");
  console.MoveCursor(80, 25);
  console.SetTextAttribute(0x20);
  // Filling the last cell moves the cursor on to a new line straight away, so the Z is found on
  // row 24 and row 25 is blank in the current attribute.
  console.WriteChar('Z');
  EXPECT_EQ(RowText(console.Screen(), 24, 1, 8), "last row");
  EXPECT_EQ(console.Screen().Character(80, 24), 'Z');
  EXPECT_EQ(RowText(console.Screen(), 25), std::string(80, ' '));
  EXPECT_EQ(console.Screen().Attribute(1, 25), 0x20);
  EXPECT_EQ(console.CursorX(), 1);
  EXPECT_EQ(console.CursorY(), 25);
}

TEST_F(ConsoleTest, WriteNumberIsDecimalAndUnpadded) {
  console.WriteNumber(1990);
  console.WriteChar(' ');
  console.WriteNumber(3);
  console.WriteChar(' ');
  console.WriteNumber(-15);
  // The blanks between the numbers come from the WriteChar calls; WriteNumber adds none of its
  // own.
  EXPECT_EQ(RowText(console.Screen(), 1, 1, 11), "1990 3 -15 ");
}

TEST_F(ConsoleTest, ClearWindowBlanksOnlyTheWindowAndHomesTheCursor) {
  console.Screen().Fill('x', 0x07);
  console.SetWindow(2, 2, 3, 3);
  console.SetTextAttribute(0x4E);
  // Moves the cursor off home, so that the check of CursorX below can tell whether ClearWindow
  // brought it back.
  console.MoveCursor(2, 2);
  console.ClearWindow();
  EXPECT_EQ(RowText(console.Screen(), 2, 1, 4), "x  x");
  EXPECT_EQ(console.Screen().Attribute(3, 3), 0x4E);
  EXPECT_EQ(console.Screen().Character(2, 4), 'x');
  EXPECT_EQ(console.CursorX(), 1);
}

TEST_F(ConsoleTest, AKeyWithoutACharacterGivesZeroThenItsScanCode) {
  device.Type("a");
  device.TypeExtended(59);
  device.Type("\r");
  EXPECT_EQ(console.GetKey(), 'a');
  // An extended key takes two calls, and the zero says that the next value is a scan code and not
  // a character: 59 alone would read as a semicolon.
  EXPECT_EQ(console.GetKey(), 0);
  EXPECT_EQ(console.GetKey(), 59);
  EXPECT_EQ(console.GetKey(), 13);
  EXPECT_THROW(console.GetKey(), ScriptExhausted);
}

TEST_F(ConsoleTest, FramesArePresentedOnlyWhenAKeyWaitWouldBlock) {
  device.Type("xy");
  console.WriteText("hello");
  console.GetKey();
  console.GetKey();
  // Both keys were already waiting, so the text has not reached the device yet. The third call
  // finds none and presents the frame before it waits.
  EXPECT_EQ(device.presentCount, 0);
  EXPECT_THROW(console.GetKey(), ScriptExhausted);
  EXPECT_EQ(device.presentCount, 1);
  EXPECT_EQ(RowText(device.presentedScreen, 1, 1, 5), "hello");
  EXPECT_EQ(device.presentedCursorX, 6);
}

TEST_F(ConsoleTest, TheBreakKeyEmptiesTheKeyboardWritesCaretCAndEnds) {
  console.SetWindow(11, 11, 69, 13);
  console.MoveCursor(4, 2);
  device.Type("a");
  device.TypeBreak();
  device.Type("b");
  EXPECT_EQ(console.GetKey(), 'a');
  EXPECT_THROW(console.GetKey(), BreakExit);
  // The "^C" goes where the cursor was: column 4, row 2 of a window starting at 11, 11 is 14, 12
  // on the screen. A line end follows it, hence the cursor at 1, 3.
  EXPECT_EQ(RowText(console.Screen(), 12, 14, 16), "^C ");
  EXPECT_EQ(console.CursorX(), 1);
  EXPECT_EQ(console.CursorY(), 3);
  EXPECT_EQ(device.presentCount, 1);
}

TEST_F(ConsoleTest, ABreakDropsTheQueuedKeysWritesCaretCAtTheCursorAndEnds) {
  console.SetWindow(11, 11, 69, 13);
  console.MoveCursor(4, 2);
  device.TypeExtended(59);  // its 59 waits in the queue after the 0 is taken
  device.Type("b");
  // Here the break is noticed by a check and not read as a key: the first GetKey still gets its 0,
  // and the second meets the break.
  device.BreakAfterChecks(1);
  EXPECT_EQ(console.GetKey(), 0);
  EXPECT_THROW(console.GetKey(), BreakExit);
  EXPECT_EQ(RowText(console.Screen(), 12, 14, 16), "^C ");
  EXPECT_EQ(console.CursorX(), 1);
  EXPECT_EQ(console.CursorY(), 3);
  EXPECT_EQ(device.presentCount, 1);
  // The last frame presented already holds the "^C", so the user sees it before the program ends.
  EXPECT_EQ(device.presentedScreen, console.Screen());
  // The 59 is gone: the next code is the key typed after it.
  EXPECT_EQ(console.GetKey(), 'b');
}

TEST_F(ConsoleTest, ABreakDuringWritesEndsTheProgramAtTheNextOperation) {
  struct Case {
    const char* name;
    std::function<void(Console&)> operation;
  };
  const Case cases[] = {
      {"WriteText", [](Console& c) { c.WriteText("more"); }},
      {"WriteChar", [](Console& c) { c.WriteChar('m'); }},
      {"WriteNumber", [](Console& c) { c.WriteNumber(42); }},
      {"EndLine", [](Console& c) { c.EndLine(); }},
      {"StartTone", [](Console& c) { c.StartTone(440); }},
      {"Pause", [](Console& c) { c.Pause(10); }},
      {"KeyPressed", [](Console& c) { c.KeyPressed(); }},
  };
  for (const Case& c : cases) {
    // Each operation gets a fresh device and console, since the break, the text and the counts of
    // one case would spoil the next.
    ScriptedDevice caseDevice;
    Console caseConsole(caseDevice);
    // The two writes below use up the two checks, so the operation under test is the first to meet
    // the break.
    caseDevice.BreakAfterChecks(2);
    caseConsole.WriteText("one");
    caseConsole.WriteChar(' ');
    EXPECT_THROW(c.operation(caseConsole), BreakExit) << c.name;
    // Nothing of the operation happened; the "^C" follows what was written.
    EXPECT_EQ(RowText(caseConsole.Screen(), 1, 1, 8), "one ^C  ") << c.name;
    EXPECT_EQ(caseConsole.CursorY(), 2) << c.name;
    // For StartTone this shows that the break is looked at before the tone starts.
    EXPECT_TRUE(caseDevice.sounds.empty()) << c.name;
    EXPECT_EQ(caseDevice.presentCount, 1) << c.name;
  }
}

TEST_F(ConsoleTest, TonesBelowNineteenHertzAreIgnoredAndPausesPresentFirst) {
  console.StartTone(18);
  console.StartTone(200);
  console.Pause(100);
  console.StopTone();
  // The 18 hertz tone leaves no entry at all, not even a silent one.
  EXPECT_EQ(device.sounds, (std::vector<std::string>{"StartTone 200", "Pause 100", "StopTone"}));
  // The one frame belongs to Pause; starting and stopping a tone present nothing.
  EXPECT_EQ(device.presentCount, 1);
}

}  // namespace
}  // namespace console
