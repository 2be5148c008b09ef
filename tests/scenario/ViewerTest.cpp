#include <gtest/gtest.h>

#include "console/Console.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/ScreenText.h"
#include "tests/support/ScriptedDevice.h"
#include "viewer/SelantaraPages.h"
#include "viewer/Viewer.h"

namespace viewer {
namespace {

using testing_support::ScriptedDevice;
using testing_support::ScriptExhausted;
using testing_support::RowText;

// Runs the viewer on the scripted console with `keys` plain keys typed ahead;
// true when it ran out of keys while waiting (the screen is then the wait's).
bool RunWithKeys(console::Console& console, ScriptedDevice& device, int keys) {
  for (int i = 0; i < keys; ++i) device.Type(" ");
  try {
    RunViewer(console);
  } catch (const ScriptExhausted&) {
    return true;
  }
  return false;
}

// The letters of the title picture's attributes: light magenta text on
// each band's background, and the bare screen it was cleared in.
const testing_support::AttributeLegend kTitleColours = {
    {':', 0x07},  // light grey on black: cleared, never drawn
    {'k', 0x0D},  // light magenta on black: the boat and the title
    {'c', 0x3D},  // on cyan
    {'m', 0x5D},  // on magenta
    {'b', 0x6D},  // on brown
    {'r', 0x4D},  // on red
    {'u', 0x1D},  // on blue
};

// The title screen as it waits for its key: the five bands, the boat over
// them and the title, all of blanks but the title.
constexpr testing_support::ScreenPicture kTitleScreen = {R"(






















                                SELANTARA
                                ---------

)",
                                                          R"(
ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc:::
ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc:::
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm:::
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmkkmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm:::
mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmkkmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm:::
bbbbbbbbbbbbbbbbbbbbbbbbbbbkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb:::
bbbbbbbbbbbbbbbbbbbbbbbbbbbbkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb:::
bbbbbbbbbbbbbbbbbbbbbbbbbbbbkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb:::
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbb:::
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbbb:::
bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbkkkkkkkkkkkkkkkkkkkbbbbbbbbbbbbbbbbbbbbbbbbbbbb:::
rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrkkkkkkkkkkkkkkkkkkkrrrrrrrrrrrrrrrrrrrrrrrrrrrr:::
rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrkkkkkkkkkkkkkkkkkkkrrrrrrrrrrrrrrrrrrrrrrrrrrr:::
rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrkkkkkkkkkkkkkkkkkkkrrrrrrrrrrrrrrrrrrrrrrrrrrr:::
rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrkkkkkkkkkkkkkkkkkkkrrrrrrrrrrrrrrrrrrrrrrrrrr:::
rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrkkrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr:::
rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrkkrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr:::
rrrrrrrrrrrrrrrrrrrkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkrrrrrrrrrrrrrrrrrrr:::
uuuuuuuuuuuuuuuuuuuukkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkuuuuuuuuuuuuuuuuuuuu:::
uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu:::
uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu:::
::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::
::::::::::::::::::::::::::::::::kkkkkkkkk:::::::::::::::::::::::::::::::::::::::
::::::::::::::::::::::::::::::::kkkkkkkkk:::::::::::::::::::::::::::::::::::::::
::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::::
)"};

TEST(TitleScreen, ShowsTheBandsTheBoatAndTheTitleCellByCell) {
  ScriptedDevice device;
  console::Console console(device);
  ASSERT_TRUE(RunWithKeys(console, device, 0));
  EXPECT_EQ(testing_support::PictureDifference(device.presentedScreen, kTitleScreen, kTitleColours), "");
  EXPECT_EQ(device.presentedCursorX, 79);
  EXPECT_EQ(device.presentedCursorY, 25);
}

TEST(PageSequence, EveryPageShowsItsLinesInItsColourWithTheCursorBelow) {
  for (int page = 1; page <= kPageCount; ++page) {
    ScriptedDevice device;
    console::Console console(device);
    ASSERT_TRUE(RunWithKeys(console, device, page));
    const console::ScreenBuffer& screen = device.presentedScreen;
    const int attribute = page <= 10 ? 13 : 9;
    const Page& lines = SelantaraPages()[static_cast<std::size_t>(page - 1)];
    for (int row = 1; row <= 24; ++row) {
      std::string expected(lines[static_cast<std::size_t>(row - 1)]);
      expected.resize(80, ' ');
      ASSERT_EQ(RowText(screen, row), expected) << "page " << page << " row " << row;
      // Page 11 is cleared before its colour changes: its blanks keep the old one.
      const int written = static_cast<int>(lines[static_cast<std::size_t>(row - 1)].size());
      const int clearedAttribute = page <= 11 ? 13 : 9;
      ASSERT_TRUE(written == 0 || testing_support::RowHasAttribute(screen, row, 1, written, attribute)) << page;
      ASSERT_TRUE(testing_support::RowHasAttribute(screen, row, written + 1, 80, clearedAttribute)) << page;
    }
    EXPECT_EQ(RowText(screen, 25), std::string(80, ' ')) << page;
    EXPECT_EQ(device.presentedCursorX, 1);
    EXPECT_EQ(device.presentedCursorY, 25);
  }
}

TEST(PageSequence, TheTwentySeventhKeyEndsTheViewer) {
  ScriptedDevice device;
  console::Console console(device);
  EXPECT_TRUE(RunWithKeys(console, device, 26));
  ScriptedDevice device2;
  console::Console console2(device2);
  EXPECT_FALSE(RunWithKeys(console2, device2, 27));
  EXPECT_TRUE(device2.ScriptEmpty());
}

TEST(PageSequence, AnExtendedKeyMovesOnByTwoWaits) {
  struct Case {
    int plainKeysBefore;
    int expectedPage;  // the page waiting afterwards; 0: the viewer ended
  };
  for (const Case c : {Case{0, 2}, Case{5, 7}, Case{25, 0}}) {
    ScriptedDevice device;
    console::Console console(device);
    for (int i = 0; i < c.plainKeysBefore; ++i) device.Type("x");
    device.TypeExtended(80);
    bool waiting = false;
    try {
      RunViewer(console);
    } catch (const ScriptExhausted&) {
      waiting = true;
    }
    EXPECT_EQ(waiting, c.expectedPage != 0);
    if (waiting) {
      const Page& page = SelantaraPages()[static_cast<std::size_t>(c.expectedPage - 1)];
      EXPECT_EQ(RowText(device.presentedScreen, 3).substr(0, page[2].size()), page[2]);
      // Keys typed ahead are worked off without drawing the pages between.
      EXPECT_EQ(device.presentCount, 1);
    }
  }
}

TEST(PageSequence, TheBreakKeyEndsItAtAnyPage) {
  ScriptedDevice device;
  console::Console console(device);
  device.Type("   ");
  device.TypeBreak();
  EXPECT_THROW(RunViewer(console), console::BreakExit);
  // "^C" went where the cursor waited, on row 25, and its line end scrolled the page.
  EXPECT_EQ(RowText(console.Screen(), 24, 1, 2), "^C");
}

}  // namespace
}  // namespace viewer
