/*
 * Runs the built viewer and Ombrela programs in a pseudo-terminal and checks the screen that
 * results, the exit code and the terminal modes left behind. Each test starts processes of its own
 * and waits for known text before it sends a key, so a key never races the program's start. Rows
 * and columns count from 1 in CellAt and the cursor checks, but from 0 inside the strings RowText
 * returns.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/EndToEnd.h"

namespace e2e {
namespace {

PtyTerminal::Options ViewerOptions() {
  PtyTerminal::Options options;
  options.command = {DiskPath("Sela")};
  return options;
}

Colour Rgb(int red, int green, int blue) { return Colour{false, -1, red, green, blue}; }

TEST(ViewerEndToEnd, TheTitleScreenAndAPageAsATerminalShowsThem) {
  PtyTerminal terminal(ViewerOptions());
  ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
  // Offset 32 is column 33, where the name's nine letters start, so the nine dashes must lie right
  // under it, in columns 33 to 41.
  EXPECT_EQ(terminal.RowText(24).substr(32, 9), "---------");
  EXPECT_EQ(terminal.CellAt(33, 23).foreground, Rgb(255, 85, 255));
  struct Sample {
    int x, y;
    Colour background;
  };
  const Sample samples[] = {
      {1, 1, Rgb(0, 170, 170)},  {77, 2, Rgb(0, 170, 170)}, {78, 2, Rgb(0, 0, 0)},
      {10, 4, Rgb(170, 0, 170)}, {38, 4, Rgb(0, 0, 0)},     {10, 8, Rgb(170, 85, 0)},
      {40, 8, Rgb(0, 0, 0)},     {10, 15, Rgb(170, 0, 0)},  {20, 18, Rgb(0, 0, 0)},
      {21, 19, Rgb(0, 0, 0)},    {58, 19, Rgb(0, 0, 170)},  {10, 21, Rgb(0, 0, 170)},
      {10, 22, Rgb(0, 0, 0)},
  };
  for (const Sample& s : samples) EXPECT_EQ(terminal.CellAt(s.x, s.y).background, s.background) << s.x << "," << s.y;
  EXPECT_EQ(terminal.CursorColumn(), 79);
  EXPECT_EQ(terminal.CursorRow(), 25);

  terminal.Send(" ");
  ASSERT_TRUE(terminal.WaitForText(3, "                     ONE"));
  EXPECT_EQ(terminal.CellAt(22, 3).foreground, Rgb(255, 85, 255));
  EXPECT_EQ(terminal.CellAt(22, 3).background, Rgb(0, 0, 0));
  EXPECT_EQ(terminal.CursorColumn(), 1);
  EXPECT_EQ(terminal.CursorRow(), 25);
}

TEST(ViewerEndToEnd, TwentySevenKeysEndItWithExitCodeZero) {
  PtyTerminal terminal(ViewerOptions());
  ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
  // Waiting for a change after each key keeps keys from piling up in the buffer, where those past
  // its limit would be lost. 26 keys reach the last page.
  for (int key = 1; key <= 26; ++key) ASSERT_TRUE(SendAndWaitForChange(terminal, "x")) << "key " << key;
  terminal.Settle(200);
  EXPECT_EQ(terminal.WaitForExit(50), std::nullopt) << "the last page waits for its key";
  terminal.Send("x");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(terminal.ModesText(), FreshModes());
}

TEST(ViewerEndToEnd, APasteKeepsWhatTheKeyboardBufferHoldsAndRingsTheBellForTheRest) {
  PtyTerminal terminal(ViewerOptions());
  ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
  // The title's wait takes the first key as it comes and the buffer holds
  // 15 more: pages 1 to 15 go by and page 16 waits.
  terminal.Send(std::string(27, 'x'));
  ASSERT_TRUE(terminal.WaitForText(3, "                     FOURTEEN"));
  terminal.Settle(200);
  EXPECT_EQ(terminal.RowText(3).find("FOURTEEN"), 21u);
  // Had all 27 keys been kept, the program would have ended, as in the test before.
  EXPECT_EQ(terminal.WaitForExit(50), std::nullopt);
  // 16 keys kept of 27 leave 11 dropped, yet one bell is expected for the whole lot.
  EXPECT_EQ(std::count(terminal.Output().begin(), terminal.Output().end(), '\a'), 1);
}

TEST(ViewerEndToEnd, TheBreakKeyEndsItWith255AndRestoresTheTerminal) {
  PtyTerminal terminal(ViewerOptions());
  ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
  terminal.Send(" ");
  ASSERT_TRUE(terminal.WaitForText(3, "ONE"));
  terminal.Send("\x03");
  EXPECT_EQ(terminal.WaitForExit(), 255);
  EXPECT_EQ(terminal.ModesText(), FreshModes());
  EXPECT_EQ(terminal.RowText(1).substr(0, 2), "^C");
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(OmbrelaEndToEnd, AnimatesUntilAnyKeyEvenALoneEsc) {
  // ESC alone is also how the third key's sequence begins, so the program must not wait for ever
  // for the rest of one.
  for (const char* key : {"x", "\x1b", "\x1bOP"}) {
    PtyTerminal::Options options;
    options.command = {DiskPath("Ombrela")};
    PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.WaitForText(1, "OMBRELA - an EGA experiment"));
    const std::size_t before = terminal.Output().size();
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Output().size() > before; })) << "the rain falls";
    terminal.Send(key);
    EXPECT_EQ(terminal.WaitForExit(), 0) << key;
    EXPECT_EQ(terminal.ModesText(), FreshModes());
  }
}

}  // namespace
}  // namespace e2e
