/*
 * Starts the menu program on a pseudo-terminal over a temporary directory and checks both what the
 * screen shows and the exact bytes of Lyrix.INI. Each test fills the directory before it starts
 * the terminal, because a start without a settings file leads to the colour question and a start
 * with one leads straight to the menu. From there a test sends a key only after the screen that
 * takes it has appeared. The later tests put obstacles in the way of the save and check that the
 * menu still returns.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/EndToEnd.h"
#include "tests/support/ChildProcess.h"

namespace e2e {
namespace {

bool QuestionShown(PtyTerminal& terminal) {
  return terminal.WaitForText(16, "Do you have a color screen? [ ]");
}

TEST(ColourSetupEndToEnd, TheFirstStartAsksBeforeTheMenuAndLeavesTheExactFile) {
  TempDisk disk({"shelf"});
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(QuestionShown(terminal));
  EXPECT_NE(terminal.RowText(7).find("ORVEL POETRY SETUP"), std::string::npos);
  EXPECT_EQ(terminal.CursorColumn(), 53);
  EXPECT_EQ(terminal.CursorRow(), 16);
  terminal.Send("n");
  ASSERT_TRUE(MenuShown(terminal));
  // The three lines are the answer in upper case, the background and the text colour: a typed "n"
  // becomes N with 0 (black) and 15 (white).
  EXPECT_EQ(disk.Read("Lyrix.INI"), std::string("N\r\n0\r\n15\r\n"));
}

TEST(ColourSetupEndToEnd, ChosenColoursAreRememberedAndUsedForTheDocuments) {
  TempDisk disk{{"shelf", "Vanto.doc"}};
  disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("\x1bOQ");  // F2
  ASSERT_TRUE(QuestionShown(terminal));
  terminal.Send("Y");
  ASSERT_TRUE(terminal.WaitForText(20, "Have a great time."));
  // Sixteen keys at once, as many as the waiting program keeps: it takes
  // the first as it comes and its keyboard buffer holds fifteen more.
  std::string keys;
  // The text colour moves round a ring of 16, so fifteen steps from 15 give (15 + 15) mod 16 = 14.
  for (int i = 0; i < 15; ++i) keys += "\x1bOP";  // print colour 15 round to 14, yellow
  keys += "\x1b[12~";                              // F2 in another terminal's form: blue
  terminal.Send(keys);
  // Colours in between may show while the keys are worked off, so Enter has to wait for the final
  // pair, blue behind yellow.
  ASSERT_TRUE(terminal.WaitFor([&] {
    return terminal.CellAt(20, 20).background == Colour{false, -1, 0, 0, 170} &&
           terminal.CellAt(20, 20).foreground == Colour{false, -1, 255, 255, 85};
  }));
  terminal.Send("\r");
  ASSERT_TRUE(MenuShown(terminal));
  EXPECT_EQ(disk.Read("Lyrix.INI"), std::string("Y\r\n1\r\n14\r\n"));
  terminal.Send("4");
  ASSERT_TRUE(terminal.WaitForText(24, "F1 - HELP"));
  EXPECT_EQ(terminal.CellAt(31, 24).foreground, (Colour{false, -1, 255, 255, 85}));
  EXPECT_EQ(terminal.CellAt(31, 24).background, (Colour{false, -1, 0, 0, 170}));
  // This cell is far from the help line, so the blue must fill the text area as well.
  EXPECT_EQ(terminal.CellAt(40, 12).background, (Colour{false, -1, 0, 0, 170}));
}

TEST(ColourSetupEndToEnd, AFileThatCannotBeWrittenIsReportedAndTheMenuGoesOn) {
  TempDisk disk({"shelf"});
  // A directory under the file's name cannot be written as a file, whatever rights the user
  // running the test has.
  std::filesystem::create_directory(disk.Path() + "/Lyrix.INI");
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(QuestionShown(terminal));
  terminal.Send("n");
  ASSERT_TRUE(terminal.WaitForText(11, "Your colours could not be saved in Lyrix.INI"));
  terminal.Send(" ");
  ASSERT_TRUE(MenuShown(terminal));
  EXPECT_TRUE(std::filesystem::is_directory(disk.Path() + "/Lyrix.INI"));
}

// What stands beside the settings file, or another save that holds the
// directory's lock, never stalls the menu: F2 and N bring the main menu back.
TEST(ColourSetupEndToEnd, NamesBesideTheFileAreLeftAloneAndTheMenuComesBack) {
  struct Case {
    const char* name;
    std::function<void(const TempDisk&)> place;
  };
  // An ASSERT inside these lambdas leaves only the lambda, so the lstat after the call is what
  // stops a case whose setup failed. Opening a FIFO for writing can block until a reader comes,
  // and writing through either link would change Other.txt.
  const Case cases[] = {
      {"a FIFO", [](const TempDisk& d) { mkfifo(d.PathOf("Lyrix.INI.new").c_str(), 0600); }},
      {"a hard link to another file",
       [](const TempDisk& d) { ASSERT_EQ(link(d.PathOf("Other.txt").c_str(), d.PathOf("Lyrix.INI.new").c_str()), 0); }},
      {"a symbolic link to another file",
       [](const TempDisk& d) { ASSERT_EQ(symlink(d.PathOf("Other.txt").c_str(), d.PathOf("Lyrix.INI.new").c_str()), 0); }},
  };
  for (const Case& c : cases) {
    TempDisk disk({"shelf"});
    disk.Write("Lyrix.INI", "Y\r\n1\r\n14\r\n");
    disk.Write("Other.txt", "not for the menu");
    c.place(disk);
    struct stat before {};
    // lstat looks at a symbolic link itself, where stat would follow it to Other.txt.
    ASSERT_EQ(lstat(disk.PathOf("Lyrix.INI.new").c_str(), &before), 0) << c.name;
    PtyTerminal terminal(ShelfOptions(disk));
    ASSERT_TRUE(MenuShown(terminal)) << c.name;
    terminal.Send("\x1bOQ");  // F2
    ASSERT_TRUE(QuestionShown(terminal)) << c.name;
    terminal.Send("n");
    ASSERT_TRUE(MenuShown(terminal)) << c.name;
    EXPECT_EQ(disk.Read("Lyrix.INI"), "N\r\n0\r\n15\r\n") << c.name;
    EXPECT_EQ(disk.Read("Other.txt"), "not for the menu") << c.name;
    struct stat after {};
    ASSERT_EQ(lstat(disk.PathOf("Lyrix.INI.new").c_str(), &after), 0) << c.name;
    // An equal inode and type show that the entry was not swapped for another one, even under the
    // same name.
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(testing_support::NamesIn(disk.Path()),
              (std::set<std::string>{"shelf", "Lyrix.INI", "Lyrix.INI.new", "Other.txt"}))
        << c.name;
  }
}

TEST(ColourSetupEndToEnd, ASaveThatCannotTakeTheLockIsReportedAndTheMenuGoesOn) {
  TempDisk disk({"shelf"});
  disk.Write("Lyrix.INI", "Y\r\n1\r\n14\r\n");
  // A flock belongs to the open directory, so a separate open by the program conflicts with it.
  // The descriptor stays open until the last check, since closing it would release the lock.
  const int held = open(disk.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("\x1bOQ");
  ASSERT_TRUE(QuestionShown(terminal));
  terminal.Send("n");
  ASSERT_TRUE(terminal.WaitForText(11, "Your colours could not be saved in Lyrix.INI"));
  terminal.Send(" ");
  ASSERT_TRUE(MenuShown(terminal));
  EXPECT_EQ(disk.Read("Lyrix.INI"), "Y\r\n1\r\n14\r\n");
  // The failed save must leave no half-made file beside the old one.
  EXPECT_EQ(testing_support::NamesIn(disk.Path()), (std::set<std::string>{"shelf", "Lyrix.INI"}));
  close(held);
}

}  // namespace
}  // namespace e2e
