#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/EndToEnd.h"
#include "tests/e2e/TerminalState.h"

namespace e2e {
namespace {

PtyTerminal::Options ViewerOptions(const TempDisk& disk, int lineSpeed) {
  PtyTerminal::Options options = ProgramOptions(disk, "Sela");
  options.lineSpeed = lineSpeed;
  return options;
}

// On a line slower than the frames, keys that come faster than a page
// goes out never queue its frames: the page turned last is painted from
// what the terminal was sent of the ones before, which are cut short. The
// screen ends right, and the line carries little more than one page: less
// than the page turned first would have taken whole with the last one.
TEST(SlowLine, PagesTurnedFasterThanTheLineCarriesThemAreCutShortAndTheLastIsRight) {
  TempDisk disk({"Sela"});
  // The same pages on a fast line, each written whole: the pictures to
  // reach and what each page turn costs.
  std::vector<std::string> pages;
  std::vector<std::size_t> turnBytes;
  {
    PtyTerminal terminal(ViewerOptions(disk, 0));
    ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
    for (int page = 1; page <= 4; ++page) {
      const std::size_t before = terminal.Output().size();
      ASSERT_TRUE(SendAndWaitForChange(terminal, " "));
      terminal.Settle();
      pages.push_back(WholePicture(terminal));
      turnBytes.push_back(terminal.Output().size() - before);
    }
  }
  const std::size_t largestTurn = std::max({turnBytes[1], turnBytes[2], turnBytes[3]});

  PtyTerminal terminal(ViewerOptions(disk, 0));
  ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
  terminal.Send(" ");
  ASSERT_TRUE(terminal.WaitFor([&] { return WholePicture(terminal) == pages[0]; }));
  terminal.SetLineSpeed(2400);
  const std::size_t start = terminal.Output().size();
  // Each key once the page before has begun to go out.
  for (int key = 0; key < 3; ++key) {
    const std::size_t sent = terminal.Output().size();
    terminal.Send(" ");
    if (key < 2) {
      ASSERT_TRUE(terminal.PumpUntil([&] { return terminal.Output().size() > sent; }, 60000));
    }
  }
  EXPECT_TRUE(terminal.WaitFor([&] { return WholePicture(terminal) == pages[3]; }, 60000));
  const std::size_t written = terminal.Output().size() - start;
  EXPECT_LT(written, largestTurn + largestTurn / 2) << "the pages before the last went out whole";
  std::printf("three page turns took %zu bytes on the slow line; the largest, whole, %zu\n", written, largestTurn);
}

}  // namespace
}  // namespace e2e
