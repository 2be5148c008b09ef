// The screens the programs name for a device that offers more than the
// cells (the browser page): each screen as it comes up, and the one under
// it again as it closes, with the menu's highlight, the document and
// Sela's page.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/Codes.h"
#include "tests/support/MenuFixture.h"
#include "viewer/Viewer.h"

namespace menu {
namespace {

using console::Screen;
using console::ShownScreen;

// The screens named, each change once, without the moments between two
// of them (a key's turn of a loop names its screen again).
std::vector<ShownScreen> Named(const std::vector<ShownScreen>& shown) {
  std::vector<ShownScreen> named;
  for (const ShownScreen& screen : shown) {
    if (screen.screen != Screen::kNone && (named.empty() || !(named.back() == screen))) named.push_back(screen);
  }
  return named;
}

}  // namespace
}  // namespace menu

namespace console {
void PrintTo(const ShownScreen& shown, std::ostream* out) {
  *out << "{screen " << static_cast<int>(shown.screen) << ", " << shown.number << (shown.cameBack ? ", back}" : "}");
}
}  // namespace console

namespace menu {
namespace {

class ShownScreens : public testing_support::MenuFixture {
 protected:
  ShownScreens() { directory.Write("Lumeris2.doc", "A page\r\n"); }
};

TEST_F(ShownScreens, TheMenuItsWindowsAndAPagedDocumentNameTheirScreens) {
  namespace keys = console::keys;
  device.TypeExtended(keys::kDown);
  device.TypeExtended(keys::kF1);   // the help over the menu
  device.Type(" ");
  device.Type("\x1b");              // the exit question, answered no
  device.Type("\r");
  device.Type("3");                 // Lumeris2
  device.TypeExtended(keys::kF1);   // the pager's key bar, closed by a key it ignores
  device.Type("x");
  device.Type(" ");                 // the next page
  device.Type("\x1b");
  device.Type("\x1b");
  device.Type("y");
  shelf.Run();

  const std::vector<ShownScreen> expected = {
      {Screen::kMenu, 1, false},
      {Screen::kMenu, 2, false},
      {Screen::kHelp, 0, false},
      {Screen::kMenu, 2, true},
      {Screen::kMenu, 2, false},
      {Screen::kExitQuestion, 0, false},
      {Screen::kMenu, 2, true},
      {Screen::kMenu, 2, false},
      {Screen::kPager, 3, false},
      {Screen::kPagerKeyBar, 3, false},
      {Screen::kPager, 3, true},
      {Screen::kPager, 3, false},
      {Screen::kMenu, 1, false},
      {Screen::kExitQuestion, 0, false},
      {Screen::kMenu, 1, true},
  };
  EXPECT_EQ(Named(device.shownScreens), expected);
}

TEST_F(ShownScreens, SelaNamesItsTitleAndEachPage) {
  device.Type("   ");
  EXPECT_TRUE(RunUntilWait([&] { viewer::RunViewer(console); }));
  const std::vector<ShownScreen> expected = {
      {Screen::kSela, 0, false},
      {Screen::kSela, 1, false},
      {Screen::kSela, 2, false},
      {Screen::kSela, 3, false},
  };
  EXPECT_EQ(Named(device.shownScreens), expected);
}

}  // namespace
}  // namespace menu
