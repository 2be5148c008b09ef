/*
 * Opens, refuses and closes windows on a scripted device and checks what is left behind: screen
 * cells, working area, cursor, text attribute, window count and recorded sounds. Results are
 * compared with fixed values or with a copy of the screen taken earlier. OpenWindow() takes screen
 * cells counted from 1, while the cursor is counted from the corner of the current working area.
 * InitWindows() has to run before the first window is opened.
 */
#include "windows/WindowStack.h"

#include <gtest/gtest.h>

#include "tests/support/ScreenText.h"
#include "tests/support/ScriptedDevice.h"

namespace windows {
namespace {

using testing_support::RowText;

// One refused OpenWindow() makes exactly these device calls. The list is compared whole, so
// device.sounds is cleared before the call under test.
const std::vector<std::string> kErrorBeep = {"StartTone 200", "Pause 100", "StartTone 350", "Pause 100",
                                             "StartTone 100", "Pause 100", "StopTone"};

// The members are built from one another, so their order of declaration matters: device, then
// console, then stack. InitWindows() runs once all three exist.
class WindowStackTest : public ::testing::Test {
 protected:
  WindowStackTest() { stack.InitWindows(); }

  // Fills the screen with a pattern so that every restored cell is telling.
  void Scribble() {
    for (int y = 1; y <= 25; ++y) {
      for (int x = 1; x <= 80; ++x) {
        // Neighbouring cells differ in letter and attribute, so a cell restored one place off
        // shows. At (1, 1) they are 'C' and 8; at (80, 25) the mask wraps 585 to 73.
        console.Screen().SetCell(x, y, static_cast<std::uint8_t>('A' + (x + y) % 26),
                                 static_cast<std::uint8_t>((x * 7 + y) & 0xFF));
      }
    }
  }

  // Turns the out parameter into a result, true for an opened window. Frame and text are both 15
  // on 0, which the attribute checks below count on.
  bool Open(int x1, int y1, int x2, int y2) {
    bool failed = false;
    stack.OpenWindow(x1, y1, x2, y2, 15, 0, true, 15, 0, failed);
    return !failed;
  }

  testing_support::ScriptedDevice device;
  console::Console console{device};
  WindowStack stack{console};
};

TEST_F(WindowStackTest, RangeAndSizeTests) {
  struct Case {
    int x1, y1, x2, y2;
    bool opens;
  };
  // The frame takes a cell on each side, so 3 by 3 is the smallest that opens: 10 to 12 is three
  // columns, 10 to 11 only two. The last two cases have their corners swapped, across and then
  // down.
  const Case cases[] = {
      {1, 1, 80, 25, true},   {0, 1, 80, 25, false},  {1, 0, 80, 25, false}, {1, 1, 81, 25, false},
      {1, 1, 80, 26, false},  {10, 10, 12, 12, true}, {10, 10, 11, 12, false}, {10, 10, 12, 11, false},
      {78, 1, 80, 3, true},   {79, 1, 81, 3, false},  {1, 23, 3, 25, true},  {1, 24, 3, 26, false},
      {12, 5, 10, 9, false},  {5, 12, 9, 10, false},
  };
  for (const Case& c : cases) {
    device.sounds.clear();
    EXPECT_EQ(Open(c.x1, c.y1, c.x2, c.y2), c.opens) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    EXPECT_EQ(stack.WindowCount(), c.opens ? 1 : 0);
    EXPECT_EQ(device.sounds, c.opens ? std::vector<std::string>{} : kErrorBeep);
    stack.CloseWindow();
  }
}

TEST_F(WindowStackTest, AThreeByThreeWindowHasASingleCellInside) {
  ASSERT_TRUE(Open(10, 10, 12, 12));
  EXPECT_EQ(console.WindowLeft(), 11);
  EXPECT_EQ(console.WindowRight(), 11);
  EXPECT_EQ(console.WindowTop(), 11);
  EXPECT_EQ(console.WindowBottom(), 11);
}

TEST_F(WindowStackTest, TheEleventhWindowIsRefusedAndChangesNothing) {
  // Each window saves 10 * 5 cells of 2 bytes, 100 bytes, and the one refused below would need
  // only 242. The save area is far from full, so the count is what refuses.
  for (int i = 0; i < kMaxWindows; ++i) ASSERT_TRUE(Open(1 + i, 1 + i, 10 + i, 5 + i)) << i;
  // A copy, not a reference: Screen() would compare equal to itself whatever had been drawn.
  const console::ScreenBuffer before = console.Screen();
  const int left = console.WindowLeft();
  const int x = console.CursorX();
  const std::uint8_t attribute = console.TextAttribute();
  device.sounds.clear();
  EXPECT_FALSE(Open(40, 10, 50, 20));
  EXPECT_EQ(stack.WindowCount(), kMaxWindows);
  EXPECT_EQ(device.sounds, kErrorBeep);
  EXPECT_EQ(console.Screen(), before);
  EXPECT_EQ(console.WindowLeft(), left);
  EXPECT_EQ(console.CursorX(), x);
  EXPECT_EQ(console.TextAttribute(), attribute);
}

TEST_F(WindowStackTest, TheBudgetHoldsTwoFullScreenWindowsButNotThree) {
  EXPECT_TRUE(Open(1, 1, 80, 25));
  EXPECT_TRUE(Open(1, 1, 80, 25));
  // A full screen saves 80 * 25 * 2 = 4000 bytes, so two of them out of 10000 leave this.
  EXPECT_EQ(stack.LargestFreeBlock(), 2000u);
  EXPECT_FALSE(Open(1, 1, 80, 25));
  EXPECT_TRUE(Open(1, 1, 50, 20));  // 2000 bytes exactly
  EXPECT_FALSE(Open(1, 1, 3, 3));
  // The two closes free 2000 and then 4000 bytes, enough for one more full screen over the first.
  stack.CloseWindow();
  stack.CloseWindow();
  EXPECT_TRUE(Open(1, 1, 80, 25));
}

// The first window fills the budget to the last byte, so even the 3 * 3 * 2 = 18 bytes of the
// smallest window find no room.
TEST(WindowStackBudget, ASmallerBudgetRefusesWhatDoesNotFitInOnePiece) {
  testing_support::ScriptedDevice device;
  console::Console console(device);
  WindowStack stack(console, 100);
  stack.InitWindows();
  bool failed = false;
  stack.OpenWindow(1, 1, 10, 5, 15, 0, true, 15, 0, failed);  // exactly 100 bytes
  EXPECT_FALSE(failed);
  stack.OpenWindow(1, 1, 3, 3, 15, 0, true, 15, 0, failed);
  EXPECT_TRUE(failed);
}

TEST_F(WindowStackTest, CloseRestoresCellsAttributeConsoleWindowAndCursor) {
  Scribble();
  console.SetTextAttribute(0x3A);
  console.MoveCursor(7, 9);
  const console::ScreenBuffer before = console.Screen();
  ASSERT_TRUE(Open(2, 3, 70, 22));
  console.WriteText("something inside");
  bool failed = false;
  stack.OpenWindow(30, 10, 50, 15, 14, 1, true, 4, 7, failed);
  ASSERT_FALSE(failed);
  console.WriteText("deeper");
  stack.CloseWindow();
  stack.CloseWindow();
  EXPECT_EQ(console.Screen(), before);
  EXPECT_EQ(console.TextAttribute(), 0x3A);
  EXPECT_EQ(console.WindowLeft(), 1);  // below the bottom window lies the whole screen
  EXPECT_EQ(console.WindowBottom(), 25);
  EXPECT_EQ(console.CursorX(), 7);
  EXPECT_EQ(console.CursorY(), 9);
  EXPECT_EQ(stack.WindowCount(), 0);
  EXPECT_EQ(stack.LargestFreeBlock(), kSaveAreaBudget);
}

TEST_F(WindowStackTest, ClosingAWindowOnAFramedOneReturnsToItsInsideAndCursor) {
  ASSERT_TRUE(Open(17, 4, 62, 22));
  console.SetTextColour(4);
  console.MoveCursor(21, 16);
  ASSERT_TRUE(Open(15, 12, 64, 15));
  console.WriteText("Are you sure?");
  stack.CloseWindow();
  // The area is the lower window's rectangle less one cell on each side: 17 + 1, 4 + 1, 62 - 1, 22
  // - 1. The cursor is again counted within it.
  EXPECT_EQ(console.WindowLeft(), 18);
  EXPECT_EQ(console.WindowTop(), 5);
  EXPECT_EQ(console.WindowRight(), 61);
  EXPECT_EQ(console.WindowBottom(), 21);
  EXPECT_EQ(console.CursorX(), 21);
  EXPECT_EQ(console.CursorY(), 16);
  EXPECT_EQ(console.TextAttribute(), 0x04);
}

TEST_F(WindowStackTest, AOneRowWindowIsFramedInDoubleLinesAndWorksInsideThem) {
  console.Screen().Fill('.', 0x07);
  ASSERT_TRUE(Open(10, 10, 70, 12));
  const console::ScreenBuffer& screen = console.Screen();
  // Columns 9 and 71 lie just outside the window and must still show the fill, which catches a
  // frame drawn too wide. Between the corners at 10 and 70 are 59 cells.
  EXPECT_EQ(RowText(screen, 10, 9, 71), ".\xc9" + std::string(59, '\xcd') + "\xbb.");
  EXPECT_EQ(RowText(screen, 11, 9, 71), ".\xba" + std::string(59, ' ') + "\xba.");
  EXPECT_EQ(RowText(screen, 12, 9, 71), ".\xc8" + std::string(59, '\xcd') + "\xbc.");
  EXPECT_TRUE(testing_support::RowHasAttribute(screen, 10, 10, 70, 15));
  EXPECT_TRUE(testing_support::RowHasAttribute(screen, 11, 10, 70, 15));
  EXPECT_TRUE(testing_support::RowHasAttribute(screen, 12, 10, 70, 15));
  EXPECT_EQ(RowText(screen, 9, 9, 71), std::string(63, '.'));
  EXPECT_EQ(console.WindowLeft(), 11);
  EXPECT_EQ(console.WindowRight(), 69);
  EXPECT_EQ(console.WindowTop(), 11);
  EXPECT_EQ(console.WindowBottom(), 11);
  EXPECT_EQ(console.CursorX(), 1);
  EXPECT_EQ(console.CursorY(), 1);
}

TEST_F(WindowStackTest, AnUnframedWindowWorksOnItsWholeRectangle) {
  console.Screen().Fill('.', 0x07);
  const console::ScreenBuffer before = console.Screen();
  bool failed = true;
  stack.OpenWindow(10, 10, 20, 14, 14, 1, false, 4, 7, failed);
  ASSERT_FALSE(failed);
  const console::ScreenBuffer& screen = console.Screen();
  for (int y = 10; y <= 14; ++y) {
    EXPECT_EQ(RowText(screen, y, 9, 21), std::string(1, '.') + std::string(11, ' ') + '.') << y;
    // Background 1 * 16 + text colour 14 = 0x1E; without a frame, its colours 4 and 7 show nowhere
    // in the rectangle.
    EXPECT_TRUE(testing_support::RowHasAttribute(screen, y, 10, 20, 0x1E)) << y;
  }
  EXPECT_EQ(RowText(screen, 9, 9, 21), std::string(13, '.'));
  EXPECT_EQ(RowText(screen, 15, 9, 21), std::string(13, '.'));
  EXPECT_EQ(console.WindowLeft(), 10);
  EXPECT_EQ(console.WindowTop(), 10);
  EXPECT_EQ(console.WindowRight(), 20);
  EXPECT_EQ(console.WindowBottom(), 14);
  EXPECT_EQ(console.CursorX(), 1);
  EXPECT_EQ(console.CursorY(), 1);

  // The stack keeps no note of a frame: closing a window over this one
  // returns to the area one cell inside its rectangle, as over any window.
  ASSERT_TRUE(Open(12, 11, 16, 13));
  stack.CloseWindow();
  EXPECT_EQ(console.WindowLeft(), 11);
  EXPECT_EQ(console.WindowTop(), 11);
  EXPECT_EQ(console.WindowRight(), 19);
  EXPECT_EQ(console.WindowBottom(), 13);

  stack.CloseWindow();
  EXPECT_EQ(console.Screen(), before);
  EXPECT_EQ(console.WindowLeft(), 1);
  EXPECT_EQ(console.WindowBottom(), 25);
}

TEST_F(WindowStackTest, FrameAndWindowAttributes) {
  bool failed = false;
  stack.OpenWindow(1, 1, 79, 3, 15, 12, true, 1, 7, failed);
  // The frame has its own colours: background 7 * 16 + colour 1 = 113. Inside, 4 * 16 + 15 = 79.
  EXPECT_EQ(console.Screen().Attribute(1, 1), 113);
  EXPECT_EQ(console.TextAttribute(), 79);  // background 12 shows as 4
  EXPECT_EQ(console.Screen().Attribute(2, 2), 79);
}

TEST_F(WindowStackTest, AWindowOverTheWholeScreenDrawsItsLastCornerWithoutScrolling) {
  console.Screen().Fill('.', 0x07);
  ASSERT_TRUE(Open(1, 1, 80, 25));
  // A scroll after the last cell was written would move the top corner off row 1 and leave row 25
  // blank, so these corners would tell.
  EXPECT_EQ(console.Screen().Character(1, 1), 201);
  EXPECT_EQ(console.Screen().Character(80, 25), 188);
  EXPECT_EQ(console.Screen().Character(1, 25), 200);
}

TEST_F(WindowStackTest, ARefusedWindowPushesNothing) {
  ASSERT_TRUE(Open(5, 5, 30, 10));
  EXPECT_FALSE(Open(0, 5, 30, 10));
  stack.CloseWindow();
  EXPECT_EQ(stack.WindowCount(), 0);
}

TEST_F(WindowStackTest, ClosingAnEmptyStackDoesNothing) {
  console.MoveCursor(33, 7);
  stack.CloseWindow();
  EXPECT_EQ(console.CursorX(), 33);
  EXPECT_EQ(console.CursorY(), 7);
  EXPECT_TRUE(device.sounds.empty());
}

}  // namespace
}  // namespace windows
