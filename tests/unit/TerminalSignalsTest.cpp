#include "console/terminal/TerminalSignals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <unistd.h>

#include "tests/support/ChildProcess.h"

namespace console {
namespace {

using testing_support::ChildEnd;
using testing_support::RunInChild;

// Everything the terminal's side of a pseudo-terminal has been sent.
std::string ReadAll(int master) {
  std::string bytes;
  char buffer[4096];
  pollfd ready{master, POLLIN, 0};
  while (poll(&ready, 1, 100) > 0) {
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

// Fills the queue of output to the terminal: no room is left for a byte.
void FillQueue(int line) {
  const std::string filler(4096, 'x');
  for (std::size_t size = filler.size(); size > 0; size /= 2) {
    while (write(line, filler.data(), size) > 0) {
    }
  }
}

// What reaches the terminal when the restore runs: the sequence armed, as
// it was when armed, whole even where the terminal took nothing at first.
TEST(TerminalRestore, WritesTheSequenceArmedWholeWhateverBecameOfItsString) {
  struct Case {
    const char* name;
    std::string sequence;
    std::string expected;  // at the end of what the terminal reads
    std::function<void(int line)> beforeRestore;
  };
  std::string tooLong;
  for (int i = 0; i < 300; ++i) tooLong += "\x1b[22m";
  const Case cases[] = {
      {"a terminal that takes output", "\x1b[?1049l\x1b[?7h", "\x1b[?1049l\x1b[?7h", [](int) {}},
      {"a sequence longer than the buffer, cut where a sequence starts", tooLong,
       tooLong.substr(0, terminal_signals::kRestoreCapacity / 5 * 5), [](int) {}},
      // Room may come back before the restore's wait is over: then it
      // follows what was queued, and nothing is thrown away.
      {"a terminal whose queue is full", "\x1b[?1049l\x1b[?7h", "\x1b[?1049l\x1b[?7h", FillQueue},
      {"a terminal whose output is stopped", "\x1b[?1049l\x1b[?7h", "\x18\x1b[?1049l\x1b[?7h",
       [](int line) { tcflow(line, TCOOFF); }},
  };
  for (const Case& c : cases) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const ChildEnd end = RunInChild([&] {
      // The restore sets the modes of standard input: here nobody's terminal.
      const int nothing = open("/dev/null", O_RDONLY);
      dup2(nothing, STDIN_FILENO);
      const int line = open(ptsname(master), O_WRONLY | O_NOCTTY | O_NONBLOCK);
      std::string sequence = c.sequence;
      terminal_signals::Arm(line, termios{}, sequence);
      // The string the sequence came from is gone before the restore.
      sequence.assign(sequence.size(), '#');
      sequence.clear();
      sequence.shrink_to_fit();
      c.beforeRestore(line);
      terminal_signals::RestoreNow();
      return 0;
    });
    EXPECT_TRUE(end.exited && end.code == 0) << c.name;
    const std::string read = ReadAll(master);
    EXPECT_TRUE(read.ends_with(c.expected)) << c.name << ": " << read.size() << " bytes read, ending "
                                            << testing::PrintToString(read.substr(read.size() - std::min<std::size_t>(read.size(), 40)));
    EXPECT_EQ(read.find('#'), std::string::npos) << c.name;
    close(slave);
    close(master);
  }
}

}  // namespace
}  // namespace console
