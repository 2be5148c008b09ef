#include "menu/SettingsFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <new>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/TempDirectory.h"
#include "tests/support/ChildProcess.h"

namespace menu {
namespace {

using testing_support::ChildEnd;
using testing_support::NamesIn;
using testing_support::StartChild;
using testing_support::TempDirectory;
using testing_support::WaitForChild;

constexpr int kWriters = 4;
constexpr int kRounds = 50;
constexpr const char* kFirstFile = "N\r\n0\r\n15\r\n";

// Counts kept in memory that every process of the test shares.
struct Tally {
  struct Writer {
    std::atomic<int> saved{0};
    std::atomic<int> refused{0};
    std::atomic<int> untrue{0};  // saved, yet the file then held something else
  };
  Writer writers[kWriters];
  std::atomic<int> writersDone{0};
  std::atomic<long> reads{0};
  std::atomic<long> missing{0};
  std::atomic<long> empty{0};
  std::atomic<long> torn{0};  // neither the first file nor any writer's
};

SettingsState ColoursOf(int writer) {
  return {'Y', static_cast<std::int16_t>(writer + 1), static_cast<std::int16_t>(15 - writer)};
}

// The whole file, or nothing when it could not be opened.
std::optional<std::string> ReadWhole(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return bytes;
}

// Saves this writer's colours again and again: half the rounds as the menu
// saves, half with the lock held on after the save to read back, while no
// other save can come between, what the file holds.
int SaveRepeatedly(int writer, const std::string& path, Tally& tally) {
  Tally::Writer& counts = tally.writers[writer];
  const std::string own = FormatSettings(ColoursOf(writer));
  std::minstd_rand random(static_cast<unsigned>(writer) + 1);
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      ++(WriteSettingsFile(path, ColoursOf(writer)) ? counts.saved : counts.refused);
    } else {
      const SettingsSaveLock lock(path);
      if (ReplaceSettingsFile(lock, path, ColoursOf(writer))) {
        ++counts.saved;
        if (ReadWhole(path) != own) ++counts.untrue;
      } else {
        ++counts.refused;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 500));
  }
  ++tally.writersDone;
  return 0;
}

// Reads the file until every writer is done, sorting what it finds.
int ReadRepeatedly(const std::string& path, Tally& tally) {
  std::set<std::string> whole{kFirstFile};
  for (int writer = 0; writer < kWriters; ++writer) whole.insert(FormatSettings(ColoursOf(writer)));
  while (tally.writersDone < kWriters) {
    const auto bytes = ReadWhole(path);
    ++tally.reads;
    if (!bytes) ++tally.missing;
    else if (bytes->empty()) ++tally.empty;
    else if (whole.count(*bytes) == 0) ++tally.torn;
  }
  return 0;
}

TEST(ConcurrentSaves, EveryReadFindsAWholeFileAndEverySaveReportedIsTrue) {
  TempDirectory directory;
  const std::string path = directory.PathOf("Lyrix.INI");
  directory.Write("Lyrix.INI", kFirstFile);
  void* shared = mmap(nullptr, sizeof(Tally), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  Tally& tally = *new (shared) Tally;

  std::vector<pid_t> children;
  children.push_back(StartChild([&] { return ReadRepeatedly(path, tally); }, 120));
  for (int writer = 0; writer < kWriters; ++writer) {
    children.push_back(StartChild([&, writer] { return SaveRepeatedly(writer, path, tally); }, 120));
  }
  for (const pid_t child : children) {
    const ChildEnd end = WaitForChild(child);
    EXPECT_TRUE(end.exited && end.code == 0) << "a child hung or failed";
  }

  for (int writer = 0; writer < kWriters; ++writer) {
    EXPECT_EQ(tally.writers[writer].saved, kRounds) << "writer " << writer;
    EXPECT_EQ(tally.writers[writer].refused, 0) << "writer " << writer;
    EXPECT_EQ(tally.writers[writer].untrue, 0) << "writer " << writer;
  }
  EXPECT_GT(tally.reads, 0);
  EXPECT_EQ(tally.missing, 0);
  EXPECT_EQ(tally.empty, 0);
  EXPECT_EQ(tally.torn, 0);
  EXPECT_EQ(NamesIn(directory.Path()), std::set<std::string>{"Lyrix.INI"});
  RecordProperty("reads", static_cast<int>(tally.reads));
  std::printf("%d writers x %d rounds, %ld reads: %ld missing, %ld empty, %ld torn\n", kWriters, kRounds,
              tally.reads.load(), tally.missing.load(), tally.empty.load(), tally.torn.load());
  tally.~Tally();
  munmap(shared, sizeof(Tally));
}

}  // namespace
}  // namespace menu
