#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/Console.h"
#include "ombrela/Ombrela.h"
#include "tests/support/ScreenText.h"
#include "tests/support/ScriptedDevice.h"

namespace ombrela {
namespace {

using console::ScreenBuffer;
using testing_support::RowText;

// A scripted console that keeps every presented frame and, when asked,
// holds its keys back until the picture has shown a number of frames.
class FilmingDevice : public testing_support::ScriptedDevice {
 public:
  void Present(const ScreenBuffer& screen, int cursorX, int cursorY) override {
    ScriptedDevice::Present(screen, cursorX, cursorY);
    frames.push_back(screen);
  }
  void ReadInput(std::vector<console::InputEvent>& events, bool wait) override {
    if (!wait && static_cast<int>(frames.size()) < keysAfterFrames) return;
    ScriptedDevice::ReadInput(events, wait);
  }

  std::vector<ScreenBuffer> frames;
  int keysAfterFrames = 0;
};

bool IsBlockCharacter(std::uint8_t c) { return c == 219 || c == 220 || c == 223 || (c >= 176 && c <= 178); }

// The canopy's cells: the blocks in its rows and columns.
std::vector<std::pair<int, int>> CanopyCells(const ScreenBuffer& screen) {
  std::vector<std::pair<int, int>> cells;
  for (int y = kCanopyTopRow; y <= kCanopyRimRow; ++y) {
    for (int x = kShaftColumn - kCanopyHalfWidth; x <= kShaftColumn + kCanopyHalfWidth; ++x) {
      if (IsBlockCharacter(screen.Character(x, y))) cells.emplace_back(x, y);
    }
  }
  return cells;
}

void ExpectBlackScreenInLightGrey(const console::Console& console) {
  for (int y = 1; y <= console::kScreenHeight; ++y) {
    for (int x = 1; x <= console::kScreenWidth; ++x) {
      ASSERT_EQ(console.Screen().Character(x, y), ' ') << x << "," << y;
      ASSERT_EQ(console.Screen().Attribute(x, y), 0x07) << x << "," << y;
    }
  }
  EXPECT_EQ(console.TextAttribute(), 0x07);
  EXPECT_EQ(console.CursorX(), 1);
  EXPECT_EQ(console.CursorY(), 1);
  EXPECT_EQ(console.WindowRight(), console::kScreenWidth);
  EXPECT_EQ(console.WindowBottom(), console::kScreenHeight);
}

TEST(Ombrela, ShowsItsTitleThePromptAndAnUmbrellaOfColouredPanels) {
  FilmingDevice device;
  console::Console console(device);
  device.Type(" ");
  RunOmbrela(console);
  ASSERT_EQ(device.frames.size(), 1u);
  const ScreenBuffer& screen = device.frames.front();

  const std::string title = "OMBRELA - an EGA experiment";
  const std::string titleRow = RowText(screen, 1);
  const std::size_t titleAt = titleRow.find(title);
  ASSERT_NE(titleAt, std::string::npos) << titleRow;
  EXPECT_EQ(screen.Attribute(static_cast<int>(titleAt) + 1, 1), 0x1E);  // yellow on blue
  EXPECT_NE(RowText(screen, console::kScreenHeight).find("Press any key"), std::string::npos);

  // The canopy: solid over the shaft from its top down to the rim, as wide
  // as its half width on both sides at the rim and no wider, round on top,
  // in bright panels of at least six colours.
  for (int y = kCanopyTopRow; y < kCanopyRimRow; ++y) {
    EXPECT_TRUE(IsBlockCharacter(screen.Character(kShaftColumn, y))) << y;
  }
  for (const int side : {-1, 1}) {
    EXPECT_TRUE(IsBlockCharacter(screen.Character(kShaftColumn + side * kCanopyHalfWidth, kCanopyRimRow)));
    EXPECT_FALSE(
        IsBlockCharacter(screen.Character(kShaftColumn + side * (kCanopyHalfWidth + 1), kCanopyRimRow)));
    EXPECT_FALSE(
        IsBlockCharacter(screen.Character(kShaftColumn + side * kCanopyHalfWidth / 2, kCanopyTopRow)));
  }
  const std::vector<std::pair<int, int>> canopy = CanopyCells(screen);
  EXPECT_GT(canopy.size(), 150u);
  std::set<int> colours;
  for (const auto& [x, y] : canopy) {
    const int colour = screen.Attribute(x, y) & 0x0F;
    EXPECT_GE(colour, 9) << x << "," << y;
    colours.insert(colour);
  }
  EXPECT_GE(colours.size(), 6u);

  // The tip above, and the shaft from where the cloth sags up between two
  // ribs down to the handle.
  EXPECT_EQ(screen.Character(kShaftColumn, kCanopyTopRow - 1), 179);
  for (int y = kCanopyRimRow; y <= kCanopyRimRow + 4; ++y) {
    EXPECT_EQ(screen.Character(kShaftColumn, y), 179) << y;
  }
}

TEST(Ombrela, APlainKeyEndsItAtOnceAndOnlyThatKeyIsTaken) {
  FilmingDevice device;
  console::Console console(device);
  device.Type("ab");
  RunOmbrela(console);
  EXPECT_EQ(device.frames.size(), 1u);
  EXPECT_EQ(device.sounds, std::vector<std::string>{"Pause 80"});
  ExpectBlackScreenInLightGrey(console);
  EXPECT_EQ(console.GetKey(), 'b');
}

TEST(Ombrela, AKeyWithoutACharacterDuringTheRainIsTakenWhole) {
  FilmingDevice device;
  console::Console console(device);
  device.keysAfterFrames = 5;
  device.TypeExtended(59);  // F1
  device.Type("z");
  RunOmbrela(console);
  EXPECT_EQ(device.frames.size(), 5u);
  ExpectBlackScreenInLightGrey(console);
  EXPECT_EQ(console.GetKey(), 'z');
}

TEST(Ombrela, TheBreakKeyEndsItAsEveryProgram) {
  FilmingDevice device;
  console::Console console(device);
  device.TypeBreak();
  EXPECT_THROW(RunOmbrela(console), console::BreakExit);
}

TEST(Ombrela, RainFallsOnTheUmbrellaAndTheStreetAndTheFigureUnderItStaysDry) {
  FilmingDevice device;
  console::Console console(device);
  constexpr int kFrames = 40;
  RunOmbrela(console, kFrames);
  ASSERT_EQ(device.frames.size(), static_cast<std::size_t>(kFrames));
  EXPECT_EQ(device.sounds, std::vector<std::string>(kFrames, "Pause 80"));
  ExpectBlackScreenInLightGrey(console);

  const std::vector<ScreenBuffer>& frames = device.frames;
  const ScreenBuffer& first = frames.front();
  const std::vector<std::pair<int, int>> canopy = CanopyCells(first);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    const ScreenBuffer& frame = frames[i];
    SCOPED_TRACE(testing::Message() << "frame " << i);
    EXPECT_NE(frame, frames[i - 1]);
    // Nothing scrolls: the title and the prompt keep their rows.
    EXPECT_EQ(RowText(frame, 1), RowText(first, 1));
    EXPECT_EQ(RowText(frame, console::kScreenHeight), RowText(first, console::kScreenHeight));
    // No drop crosses the canopy or falls within ten columns of the shaft below it.
    for (const auto& [x, y] : canopy) {
      ASSERT_EQ(frame.Character(x, y), first.Character(x, y)) << x << "," << y;
      ASSERT_EQ(frame.Attribute(x, y), first.Attribute(x, y)) << x << "," << y;
    }
    for (int y = kCanopyRimRow + 1; y < kGroundRow; ++y) {
      for (int x = kShaftColumn - 10; x <= kShaftColumn + 10; ++x) {
        ASSERT_EQ(frame.Character(x, y), first.Character(x, y)) << x << "," << y;
        ASSERT_EQ(frame.Attribute(x, y), first.Attribute(x, y)) << x << "," << y;
      }
    }
  }

  // Rain reaches the cells just above the canopy and the street beside it.
  const auto varies = [&frames](int x, int y) {
    for (const ScreenBuffer& frame : frames) {
      if (frame.Character(x, y) != frames.front().Character(x, y)) return true;
    }
    return false;
  };
  int wetAboveCanopy = 0;
  for (int x = kShaftColumn - kCanopyHalfWidth; x <= kShaftColumn + kCanopyHalfWidth; ++x) {
    int top = kCanopyTopRow;
    while (top <= kCanopyRimRow && !IsBlockCharacter(first.Character(x, top))) ++top;
    if (x == kShaftColumn) top = kCanopyTopRow - 1;  // the tip
    if (varies(x, top - 1)) ++wetAboveCanopy;
  }
  EXPECT_GT(wetAboveCanopy, 5);
  int wetStreet = 0;
  for (int x = 1; x <= console::kScreenWidth; ++x) {
    if (std::abs(x - kShaftColumn) > kCanopyHalfWidth && varies(x, kGroundRow)) ++wetStreet;
  }
  EXPECT_GT(wetStreet, 5);
}

}  // namespace
}  // namespace ombrela
