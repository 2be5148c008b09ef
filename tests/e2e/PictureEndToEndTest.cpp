// The screens that the scenario tests pin as picture files, shown by the
// real menu program on a real terminal emulator: cell for cell the same, as
// a reader sees them.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "tests/e2e/EndToEnd.h"
#include "tests/e2e/TerminalPicture.h"
#include "tests/support/PictureFile.h"

namespace e2e {
namespace {

// Whether `text` has the form of "Mon 3 Sep 1990", blanks after it: letters
// ('a'), digits ('9', '0' for one that may be missing) and blanks as `form` shows.
bool HasForm(std::string_view text, std::string_view form) {
  std::size_t at = 0;
  for (const char want : form) {
    const char got = at < text.size() ? text[at] : ' ';
    const bool letter = std::isalpha(static_cast<unsigned char>(got)) != 0;
    const bool digit = std::isdigit(static_cast<unsigned char>(got)) != 0;
    if (want == '0' && !digit) continue;  // an optional digit, not there
    if ((want == 'a' && !letter) || (want == '9' && !digit) || (want == ' ' && got != ' ')) return false;
    ++at;
  }
  for (; at < text.size(); ++at) {
    if (text[at] != ' ') return false;
  }
  return true;
}

// The menu writes today's date on row 2 from column 61, where the pictures
// have the scenario tests' Monday the 3rd of September 1990; they pin its
// form. A date in that form is written over with the pictures' one.
void WithThePicturesDate(ReadBackScreen& shown) {
  constexpr int kDateColumn = 61;
  constexpr int kDateEnd = 78;
  constexpr std::string_view kPictureDate = "Mon 3 Sep 1990";
  std::string today;
  for (int x = kDateColumn; x <= kDateEnd; ++x) today += static_cast<char>(shown.screen.Character(x, 2));
  if (!HasForm(today, "aaa 90 aaa 9999")) return;
  for (int x = kDateColumn; x <= kDateEnd; ++x) {
    const std::size_t at = static_cast<std::size_t>(x - kDateColumn);
    const char character = at < kPictureDate.size() ? kPictureDate[at] : ' ';
    shown.screen.SetCell(x, 2, static_cast<std::uint8_t>(character), shown.screen.Attribute(x, 2));
  }
}

std::string Difference(const PtyTerminal& terminal, const testing_support::PictureFile& picture) {
  ReadBackScreen shown = ReadBack(terminal);
  WithThePicturesDate(shown);
  return PictureDifference(shown, picture);
}

TEST(PictureEndToEnd, TheMenuProgramsScreensAreTheScenarioTestsPictures) {
  struct Case {
    const char* picture;
    bool firstStart;     // no settings file yet: the setup asks first
    std::string keys;    // typed once the menu shows
  };
  const Case cases[] = {
      {"main-menu", false, ""},
      {"help-screen", false, "\x1bOP"},
      {"notice-window", false, "\x1bOR"},
      {"exit-question", false, "\x1b"},
      {"setup-question", true, ""},
  };
  for (const Case& c : cases) {
    TempDisk disk({"shelf"});
    if (!c.firstStart) disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
    PtyTerminal terminal(ShelfOptions(disk));
    if (!c.firstStart) {
      ASSERT_TRUE(MenuShown(terminal)) << c.picture;
    }
    terminal.Send(c.keys);
    const testing_support::PictureFile picture = testing_support::LoadPicture(c.picture);
    // Waits for the whole picture: no earlier screen can pass for it.
    terminal.WaitFor([&] { return Difference(terminal, picture).empty(); });
    const std::string difference = Difference(terminal, picture);
    EXPECT_TRUE(difference.empty()) << c.picture << ": " << difference;
  }
}

}  // namespace
}  // namespace e2e
