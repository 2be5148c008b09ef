#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "tests/e2e/EndToEnd.h"
#include "tests/e2e/TerminalState.h"

namespace e2e {
namespace {

// Signals that end a program, sent back to back while it runs: however they
// come, and whichever of them wins, the terminal is given back whole.
TEST(SignalBursts, AnyBurstOfEndingSignalsGivesTheTerminalBack) {
  // Crash signals would leave a core file in the scratch disk each time.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  struct Burst {
    const char* name;
    std::vector<int> signals;
  };
  const Burst bursts[] = {
      {"four TERM", {SIGTERM, SIGTERM, SIGTERM, SIGTERM}},
      {"TERM HUP INT QUIT", {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGHUP}},
      {"HUP, then SEGV during the restore", {SIGHUP, SIGSEGV, SIGHUP, SIGSEGV}},
  };
  // A burst lands inside the restore only some of the time: a few tries of each.
  constexpr int kTries = 4;
  constexpr auto kBurstLength = std::chrono::milliseconds(3);
  const std::string fresh = FreshModes();
  int leftBroken = 0;
  for (const DiskProgram& program : kDiskPrograms) {
    for (const Burst& burst : bursts) {
      for (int attempt = 0; attempt < kTries; ++attempt) {
        SCOPED_TRACE(std::string(program.name) + ", " + burst.name + ", try " + std::to_string(attempt + 1));
        TempDisk disk({program.name});
        disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
        PtyTerminal::Options options = ProgramOptions(disk, program.name);
        PtyTerminal terminal(options);
        ASSERT_TRUE(terminal.WaitForText(program.row, program.text));
        // Sent again and again for a few milliseconds, so that some land
        // while the first one's handler is at work.
        const auto end = std::chrono::steady_clock::now() + kBurstLength;
        while (std::chrono::steady_clock::now() < end) {
          for (const int signal : burst.signals) kill(terminal.Pid(), signal);
        }
        ASSERT_TRUE(terminal.WaitForExit(5000).has_value());
        const std::string decModes = ReportModes(terminal, {7, 25, 1047});
        const bool whole = terminal.ModesText() == fresh && decModes == "?7:1 ?25:1 ?1047:2 ";
        EXPECT_TRUE(whole) << "the reader's modes back: " << (terminal.ModesText() == fresh)
                           << "; autowrap, cursor, alternate screen: " << decModes;
        if (!whole) ++leftBroken;
      }
    }
  }
  std::printf("%d of %d bursts left the terminal unrestored\n", leftBroken,
              static_cast<int>(std::size(kDiskPrograms) * std::size(bursts)) * kTries);
}

}  // namespace
}  // namespace e2e
