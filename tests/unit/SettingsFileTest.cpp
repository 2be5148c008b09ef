#include "menu/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include "tests/support/TempDirectory.h"
#include "tests/support/ChildProcess.h"

namespace menu {
namespace {

using testing_support::ChildEnd;
using testing_support::NamesIn;
using testing_support::RunInChild;
using testing_support::TempDirectory;
using namespace std::string_literals;

TEST(SettingsReader, AcceptsWhatTheFormatAllows) {
  struct Case {
    const char* name;
    // One case holds a zero byte, so its literal carries the s suffix; converted from a plain
    // literal, the text would stop at that byte and lose the 6 behind it.
    std::string text;
    int answer, background, print;
  };
  // Numbers keep their low 16 bits with sign: 70000 - 65536 = 4464, and 2147483647 has its low 16
  // bits all set, which reads as -1. Text that is not a number gives 0 and stops the reading, so
  // the 5 after "blue" is not taken. A number also uses up its line: in "4 14" the 14 is dropped.
  const Case cases[] = {
      {"as written after N", "N\r\n0\r\n15\r\n", 'N', 0, 15},
      {"as written after Y", "Y\r\n4\r\n14\r\n", 'Y', 4, 14},
      {"blank lines before a number", "Y\r\n\r\n4\r\n14\r\n", 'Y', 4, 14},
      {"two numbers on one line", "Y\r\n4 14\r\n", 'Y', 4, 0},
      {"values beyond 15 are kept", "Y\r\n9\r\n30\r\n", 'Y', 9, 30},
      {"an empty file", "", 26, 0, 0},
      {"hexadecimal", "Y\r\n$F\r\n$1a\r\n", 'Y', 15, 26},
      {"a plus sign", "Y\r\n+7\r\n-3\r\n", 'Y', 7, -3},
      {"beyond 16 bits: the low 16 bits", "Y\r\n70000\r\n2147483647\r\n", 'Y', 4464, -1},
      {"the lowest 32-bit number", "Y\r\n-2147483648\r\n1\r\n", 'Y', 0, 1},
      {"beyond 32 bits: not a number, nor any after it", "Y\r\n3000000000\r\n5\r\n", 'Y', 0, 0},
      {"a word", "Y\r\nblue\r\n5\r\n", 'Y', 0, 0},
      {"digits then letters", "Y\r\n12x\r\n5\r\n", 'Y', 0, 0},
      {"a sign alone", "Y\r\n-\r\n5\r\n", 'Y', 0, 0},
      {"a dollar alone", "Y\r\n4\r\n$\r\n", 'Y', 4, 0},
      {"cut after the first line", "Y\r\n", 'Y', 0, 0},
      {"no line ends at all", "Y", 'Y', 0, 0},
      {"character 26 inside", "Y\r\n4\x1a\r\n14\r\n", 'Y', 4, 0},
      {"character 26 first", "\x1aY\r\n4\r\n14\r\n", 26, 0, 0},
      {"the answer is the first character only", "yes please\r\n 7 \r\n\t12\r\n", 'y', 7, 12},
      {"any character is an answer", "Q\r\n1\r\n2\r\n", 'Q', 1, 2},
      {"CR alone ends lines", "Y\r4\r14\r", 'Y', 4, 14},
      {"control codes before a number", "Y\r\n\x01\x02\t 5\r\n\x00 6"s, 'Y', 5, 6},
      {"an empty first line", "\r\n4\r\n14\r\n", '\r', 4, 14},
  };
  for (const Case& c : cases) {
    StringTextSource text(c.text);
    const SettingsState settings = ReadSettings(text);
    EXPECT_EQ(static_cast<unsigned char>(settings.colourScreenAnswer), c.answer) << c.name;
    EXPECT_EQ(settings.backgroundColour, c.background) << c.name;
    EXPECT_EQ(settings.printColour, c.print) << c.name;
  }
}

// A text that never ends (a huge file, a device), counting what is read.
class EndlessText : public TextSource {
 public:
  explicit EndlessText(std::string start) : start_(std::move(start)) {}
  int Peek() override { return read_ < start_.size() ? static_cast<unsigned char>(start_[read_]) : 0; }
  void Advance() override { ++read_; }
  std::size_t Read() const { return read_; }

 private:
  std::string start_;
  std::size_t read_ = 0;
};

// Only the file's start is read, however long it goes on: what lies
// beyond is as if the file ended there.
TEST(SettingsReader, ReadsOnlyTheStartOfTheText) {
  EndlessText endless("Y");
  const SettingsState settings = ReadSettings(endless);
  EXPECT_EQ(settings.colourScreenAnswer, 'Y');
  EXPECT_EQ(settings.backgroundColour, 0);
  EXPECT_EQ(settings.printColour, 0);
  EXPECT_LE(endless.Read(), kSettingsReadLimit);

  const std::string padded = "Y" + std::string(1000, ' ') + "\r\n" + std::string(1000, '\t') + "4\r\n 14\r\n";
  StringTextSource paddedText(padded);
  const SettingsState fromPadded = ReadSettings(paddedText);
  EXPECT_EQ(fromPadded.backgroundColour, 4);
  EXPECT_EQ(fromPadded.printColour, 14);
  const std::string farOn = "Y\r\n" + std::string(kSettingsReadLimit, '\n') + "4\r\n14\r\n";
  StringTextSource farOnText(farOn);
  EXPECT_EQ(ReadSettings(farOnText).backgroundColour, 0);
}

TEST(SettingsWriter, WritesThreeLinesWithCrLfAndNothingAfter) {
  EXPECT_EQ(FormatSettings({'N', 0, 15}), std::string("N\r\n0\r\n15\r\n"));
  EXPECT_EQ(FormatSettings({'Y', 12, 3}), std::string("Y\r\n12\r\n3\r\n"));
  TempDirectory directory;
  ASSERT_TRUE(WriteSettingsFile(directory.PathOf("Lyrix.INI"), {'N', 0, 15}));
  const std::string bytes = directory.Read("Lyrix.INI");
  EXPECT_EQ(bytes, std::string({78, 13, 10, 48, 13, 10, 49, 53, 13, 10}));
  EXPECT_EQ(NamesIn(directory.Path()), std::set<std::string>{"Lyrix.INI"});
}

TEST(SettingsWriter, KeepsThePermissionsOfTheFileItReplaces) {
  struct Case {
    const char* name;
    int oldMode;  // -1: no file yet
    mode_t umask;
    int expected;
  };
  // An old file's mode is carried over without the umask, which would cut 0640 under 077 down to
  // 0600. A first file starts from 0666, so 022 leaves 0644 and 027 leaves 0640. A rename needs
  // write permission on the directory, not on the old file, so 0444 does not stop the save.
  const Case cases[] = {
      {"600 stays 600", 0600, 022, 0600},
      {"640 stays 640", 0640, 077, 0640},
      {"a read-only file stays read-only", 0444, 022, 0444},
      {"a first file as any new file: umask 022", -1, 022, 0644},
      {"a first file as any new file: umask 027", -1, 027, 0640},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    const std::string path = directory.PathOf("Lyrix.INI");
    if (c.oldMode >= 0) {
      directory.Write("Lyrix.INI", "Y\r\n4\r\n14\r\n");
      chmod(path.c_str(), static_cast<mode_t>(c.oldMode));
    }
    // The umask belongs to the whole process. It is put back before an ASSERT can leave the test,
    // or later tests would create their files under this case's mask.
    const mode_t previousMask = umask(c.umask);
    const bool saved = WriteSettingsFile(path, {'N', 0, 15});
    umask(previousMask);
    EXPECT_TRUE(saved) << c.name;
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0) << c.name;
    EXPECT_EQ(status.st_mode & 07777, static_cast<mode_t>(c.expected)) << c.name;
    EXPECT_EQ(directory.Read("Lyrix.INI"), "N\r\n0\r\n15\r\n") << c.name;
  }
}

// Whatever stands under the name an earlier version wrote through is left as
// it is, and the save neither hangs on it nor writes through it.
TEST(SettingsWriter, NamesBesideTheFileAreNeverFollowed) {
  struct Case {
    const char* name;
    std::function<void(const TempDirectory&)> place;
  };
  // Opening a FIFO for writing blocks until a reader comes, and writing through either link would
  // change Other.txt. An ASSERT inside a lambda leaves just the lambda, so the test goes on to the
  // lstat below.
  const Case cases[] = {
      {"a FIFO", [](const TempDirectory& d) { mkfifo(d.PathOf("Lyrix.INI.new").c_str(), 0600); }},
      {"a hard link to another file",
       [](const TempDirectory& d) { ASSERT_EQ(link(d.PathOf("Other.txt").c_str(), d.PathOf("Lyrix.INI.new").c_str()), 0); }},
      {"a symbolic link to another file",
       [](const TempDirectory& d) { ASSERT_EQ(symlink(d.PathOf("Other.txt").c_str(), d.PathOf("Lyrix.INI.new").c_str()), 0); }},
      {"a directory", [](const TempDirectory& d) { mkdir(d.PathOf("Lyrix.INI.new").c_str(), 0700); }},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    const std::string path = directory.PathOf("Lyrix.INI");
    directory.Write("Lyrix.INI", "Y\r\n4\r\n14\r\n");
    directory.Write("Other.txt", "not for the menu");
    c.place(directory);
    struct stat before {};
    // This also proves that the obstacle was really placed. lstat looks at a symbolic link itself,
    // where stat would report on Other.txt.
    ASSERT_EQ(lstat(directory.PathOf("Lyrix.INI.new").c_str(), &before), 0) << c.name;
    const ChildEnd end = RunInChild([&] { return WriteSettingsFile(path, {'N', 0, 15}) ? 0 : 1; });
    EXPECT_TRUE(end.exited && end.code == 0) << c.name << ": the save hung or failed";
    EXPECT_EQ(directory.Read("Lyrix.INI"), "N\r\n0\r\n15\r\n") << c.name;
    EXPECT_EQ(directory.Read("Other.txt"), "not for the menu") << c.name;
    struct stat after {};
    ASSERT_EQ(lstat(directory.PathOf("Lyrix.INI.new").c_str(), &after), 0) << c.name;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(NamesIn(directory.Path()), (std::set<std::string>{"Lyrix.INI", "Lyrix.INI.new", "Other.txt"}))
        << c.name;
  }
}

// A failed save is reported, leaves the previous file whole and leaves no
// new file behind.
TEST(SettingsWriter, AFailedSaveLeavesThePreviousFileWholeAndNothingElse) {
  struct Case {
    const char* name;
    std::function<void()> inTheChild;
  };
  // A file-size limit stands for a full disk: the write fails with EFBIG,
  // and SIGXFSZ, at its default as programs start, must not end the save.
  const Case cases[] = {
      {"the disk fills up after four bytes",
       [] {
         signal(SIGXFSZ, SIG_DFL);
         const rlimit limit{4, 4};
         setrlimit(RLIMIT_FSIZE, &limit);
       }},
      {"no room at all",
       [] {
         signal(SIGXFSZ, SIG_DFL);
         const rlimit limit{0, 0};
         setrlimit(RLIMIT_FSIZE, &limit);
       }},
      {"no file can be opened", [] {
         const rlimit limit{0, 0};
         setrlimit(RLIMIT_NOFILE, &limit);
       }},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    const std::string path = directory.PathOf("Lyrix.INI");
    directory.Write("Lyrix.INI", "Y\r\n4\r\n14\r\n");
    const ChildEnd end = RunInChild([&] {
      c.inTheChild();
      const bool saved = WriteSettingsFile(path, {'N', 0, 15});
      // What the process does with SIGXFSZ is as it was before the save.
      struct sigaction now {};
      sigaction(SIGXFSZ, nullptr, &now);
      if (now.sa_handler != SIG_DFL) return 2;
      return saved ? 0 : 1;
    });
    EXPECT_TRUE(end.exited && end.code == 1) << c.name << ": reported as saved, hung or ended by a signal";
    EXPECT_EQ(directory.Read("Lyrix.INI"), "Y\r\n4\r\n14\r\n") << c.name;
    EXPECT_EQ(NamesIn(directory.Path()), std::set<std::string>{"Lyrix.INI"}) << c.name;
  }
}

TEST(SettingsWriter, WhatIsNotARegularFileIsNotReplaced) {
  TempDirectory directory;
  std::filesystem::create_directory(directory.PathOf("Lyrix.INI"));
  EXPECT_FALSE(WriteSettingsFile(directory.PathOf("Lyrix.INI"), {'N', 0, 15}));
  EXPECT_TRUE(std::filesystem::is_directory(directory.PathOf("Lyrix.INI")));
  EXPECT_EQ(NamesIn(directory.Path()), std::set<std::string>{"Lyrix.INI"});
}

// Whoever holds the directory's lock, by mistake or on purpose, costs a save
// a bounded wait and then a truthful failure.
TEST(SettingsWriter, ASaveThatCannotTakeTheLockWaitsAWhileAndFails) {
  TempDirectory directory;
  const std::string path = directory.PathOf("Lyrix.INI");
  directory.Write("Lyrix.INI", "Y\r\n4\r\n14\r\n");
  {
    // An flock lock belongs to the open file, not to the process, so a second open of the
    // directory is refused the lock even within this same process.
    const int held = open(directory.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_FALSE(SettingsSaveLock(path, std::chrono::milliseconds(20)).Held());
    const ChildEnd end = RunInChild([&] { return WriteSettingsFile(path, {'N', 0, 15}) ? 0 : 1; });
    EXPECT_TRUE(end.exited && end.code == 1) << "reported as saved, or hung";
    EXPECT_EQ(directory.Read("Lyrix.INI"), "Y\r\n4\r\n14\r\n");
    // The child inherited a copy of this descriptor, and the lock lasts until the last copy is
    // closed. With the child gone, this close lets it go.
    close(held);
  }
  // Once it is let go, saves go on.
  EXPECT_TRUE(WriteSettingsFile(path, {'N', 0, 15}));
  EXPECT_EQ(NamesIn(directory.Path()), std::set<std::string>{"Lyrix.INI"});
}

// A save killed between writing its new file and the rename leaves that
// file behind under a name of the menu's own form; the next save clears
// such leftovers away, and nothing that only looks like one.
TEST(SettingsWriter, ASaveClearsAwayWhatCrashedSavesLeftAndNothingElse) {
  TempDirectory directory;
  const std::string path = directory.PathOf("Lyrix.INI");
  directory.Write("Lyrix.INI", "Y\r\n4\r\n14\r\n");
  // Both of these must go: the menu's form is the file's name, a dot and eight small letters or
  // digits, whether or not anything was written yet.
  directory.Write("Lyrix.INI.k3x9q0ab", "Y\r\n1\r\n2\r\n");
  directory.Write("Lyrix.INI.00000000", "");
  directory.Write("Other.txt", "not for the menu");
  const std::set<std::string> notLeftovers = {
      "Lyrix.INI.new",       // an earlier version's name
      "Lyrix.INI.ABCDEFGH",  // capitals: never the menu's
      "Lyrix.INI.abcdefg",   // one letter short
      "Lyrix.INI.abcdefghi", // one letter over
      "Lyrix.INI.abc-efgh",  // not a letter or digit
      "Other.INI.abcdefgh",  // beside another file's name
      "Lyrix.INIxabcdefgh",
  };
  for (const std::string& name : notLeftovers) directory.Write(name, "kept");
  // These four names have the right form, but what stands under them is not a plain file with a
  // single name: a directory, a symbolic link, a FIFO and a second name of Other.txt.
  mkdir(directory.PathOf("Lyrix.INI.dddddddd").c_str(), 0700);
  ASSERT_EQ(symlink(directory.PathOf("Other.txt").c_str(), directory.PathOf("Lyrix.INI.ssssssss").c_str()), 0);
  mkfifo(directory.PathOf("Lyrix.INI.ffffffff").c_str(), 0600);
  ASSERT_EQ(link(directory.PathOf("Other.txt").c_str(), directory.PathOf("Lyrix.INI.hhhhhhhh").c_str()), 0);
  std::set<std::string> kept = notLeftovers;
  kept.insert({"Lyrix.INI", "Other.txt", "Lyrix.INI.dddddddd", "Lyrix.INI.ssssssss", "Lyrix.INI.ffffffff",
               "Lyrix.INI.hhhhhhhh"});
  // Another reader's file in a shared directory is theirs, whatever its name.
  if (geteuid() == 0) {
    // Giving a file to another user takes root, so other users run the test without this case.
    directory.Write("Lyrix.INI.oooooooo", "another reader's");
    ASSERT_EQ(chown(directory.PathOf("Lyrix.INI.oooooooo").c_str(), 65534, 65534), 0);
    kept.insert("Lyrix.INI.oooooooo");
  }

  ASSERT_TRUE(WriteSettingsFile(path, {'N', 0, 15}));
  EXPECT_EQ(directory.Read("Lyrix.INI"), "N\r\n0\r\n15\r\n");
  EXPECT_EQ(NamesIn(directory.Path()), kept);
  EXPECT_EQ(directory.Read("Other.txt"), "not for the menu");
  EXPECT_TRUE(std::filesystem::is_directory(directory.PathOf("Lyrix.INI.dddddddd")));
}

// From now on fsync(2) of descriptor `fd` fails in this process with EIO,
// as it does when the disk fails to write; every other call goes through.
bool FailFlushesOf(int fd) {
  // System call arguments are 64 bits wide, but the filter loads 32 at a time. The descriptor sits
  // in the low half, which comes second on a big-endian machine.
  constexpr std::uint32_t kArgumentLowWord =
      offsetof(seccomp_data, args) + (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 4 : 0);
  const auto step = [](int code, std::uint32_t k, int ifTrue = 0, int ifFalse = 0) {
    return sock_filter{static_cast<std::uint16_t>(code), static_cast<std::uint8_t>(ifTrue),
                       static_cast<std::uint8_t>(ifFalse), k};
  };
  // Jump counts are relative to the next instruction. Any call but fsync skips three steps to the
  // final allow; an fsync goes on to load its descriptor, and one other than fd skips the error
  // return. Only a match on both tests reaches EIO.
  sock_filter program[] = {
      step(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      step(BPF_JMP | BPF_JEQ | BPF_K, SYS_fsync, 0, 3),
      step(BPF_LD | BPF_W | BPF_ABS, kArgumentLowWord),
      step(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(fd), 0, 1),
      step(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
      step(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  // Without the no-new-privileges flag the kernel refuses a filter from an unprivileged process,
  // so the flag comes first. An installed filter cannot be taken off again, hence the use in a
  // child.
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Once the rename has landed, the file holds the new colours for every
// reader: a directory that then fails to reach the disk does not make the
// save untrue.
TEST(SettingsWriter, AFailedDirectoryFlushAfterTheRenameIsStillASave) {
  TempDirectory directory;
  const std::string path = directory.PathOf("Lyrix.INI");
  directory.Write("Lyrix.INI", "Y\r\n4\r\n14\r\n");
  const ChildEnd end = RunInChild([&] {
    // The lock is taken here rather than inside WriteSettingsFile because its directory descriptor
    // must be known before the fault is set. The new file has a descriptor of its own, so its
    // flush still works.
    const SettingsSaveLock lock(path);
    // Code 2 keeps a fault that could not be set up apart from a save reported as failed.
    if (!lock.Held() || !FailFlushesOf(lock.Directory())) return 2;
    return ReplaceSettingsFile(lock, path, {'N', 0, 15}) ? 0 : 1;
  });
  EXPECT_TRUE(end.exited && end.code == 0) << "reported as not saved, or the fault could not be set up";
  EXPECT_EQ(directory.Read("Lyrix.INI"), "N\r\n0\r\n15\r\n");
  EXPECT_EQ(NamesIn(directory.Path()), std::set<std::string>{"Lyrix.INI"});
}

}  // namespace
}  // namespace menu
