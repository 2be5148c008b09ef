#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/Console.h"
#include "menu/Shelf.h"
#include "tests/support/PictureFile.h"
#include "tests/support/ScreenPicture.h"
#include "tests/support/ScreenText.h"
#include "tests/support/ScriptedDevice.h"
#include "tests/support/TempDirectory.h"

namespace testing_support {

// A platform with a fixed date that records the programs it is asked to start.
class FakePlatform : public menu::MenuPlatform {
 public:
  menu::CalendarDate Today() override {
    ++dateReads;
    return date;
  }
  void StartProgram(std::string_view fileName) override { startedPrograms.emplace_back(fileName); }

  menu::CalendarDate date{1990, 9, 3, 1};  // Monday the 3rd of September 1990
  int dateReads = 0;
  std::vector<std::string> startedPrograms;
};

// The menu program on the scripted console, its files in a scratch
// directory that starts with white-on-black settings.
class MenuFixture : public ::testing::Test {
 protected:
  MenuFixture() { directory.Write("Lyrix.INI", "N\r\n0\r\n15\r\n"); }

  // Runs `routine` until it waits for a key that was not typed; true if it did.
  static bool RunUntilWait(const std::function<void()>& routine) {
    try {
      routine();
    } catch (const testing_support::ScriptExhausted&) {
      return true;
    }
    return false;
  }

  // Draws the main menu as the main loop does, ready for RunMenuKeys.
  void DrawMenu() {
    while (shelf.Windows().WindowCount() > 0) shelf.Windows().CloseWindow();
    shelf.DrawMainMenu();
  }

  const console::ScreenBuffer& Shown() const { return device.presentedScreen; }

  // Whether the screen last presented shows `picture`, every cell of it.
  ::testing::AssertionResult ShowsPicture(const PictureFile& picture) const {
    const std::string difference = PictureDifference(Shown(), picture);
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference;
  }

  TempDirectory directory;  // first: the menu is built on it
  testing_support::ScriptedDevice device;
  console::Console console{device};
  FakePlatform platform;
  menu::Shelf shelf{console, platform, directory.Path()};
};

}  // namespace testing_support
