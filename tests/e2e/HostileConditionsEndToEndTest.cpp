#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "tests/e2e/EndToEnd.h"
#include "tests/e2e/TerminalState.h"

namespace e2e {
namespace {

constexpr std::string_view kF1 = "\x1bOP";
constexpr std::string_view kF2 = "\x1bOQ";
const Colour kBlue{false, -1, 0, 0, 170};

std::set<std::string> NamesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

// With no room for the file (a file-size limit of 0, as `ulimit -f 0`
// sets), the save is reported as not saved, nothing is left beside the
// file, the colours chosen hold for the run, and the menu goes on to its
// ordinary end.
TEST(NoRoomForTheSettings, TheSaveIsReportedAsNotSavedAndTheMenuGoesOn) {
  TempDisk disk({"shelf", "Vanto.doc"});
  disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
  PtyTerminal::Options options = ShelfOptions(disk);
  options.command = {"/bin/sh", "-c", "ulimit -f 0 && exec ./shelf"};
  PtyTerminal terminal(options);
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send(kF2);
  ASSERT_TRUE(terminal.WaitForText(16, "Do you have a color screen? [ ]"));
  terminal.Send("y");
  ASSERT_TRUE(terminal.WaitForText(20, "Have a great time."));
  terminal.Send(kF2);  // the background blue
  ASSERT_TRUE(terminal.WaitFor([&] { return terminal.CellAt(20, 20).background == kBlue; }));
  terminal.Send("\r");
  ASSERT_TRUE(terminal.WaitForText(11, "Your colours could not be saved in Lyrix.INI"));
  terminal.Send(" ");
  ASSERT_TRUE(MenuShown(terminal));
  EXPECT_EQ(disk.Read("Lyrix.INI"), kWhiteOnBlackSettings);
  EXPECT_EQ(NamesIn(disk.Path()), (std::set<std::string>{"Lyrix.INI", "Vanto.doc", "shelf"}));
  terminal.Send("4");
  ASSERT_TRUE(terminal.WaitForText(24, "F1 - HELP"));
  EXPECT_EQ(terminal.CellAt(40, 12).background, kBlue) << "the chosen colours do not hold for the run";
  terminal.Send("\x1b");
  ASSERT_TRUE(MenuShown(terminal));
  ASSERT_TRUE(ConfirmExit(terminal));
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(terminal.ModesText(), FreshModes());
}

// A settings file of any size or kind costs the start nothing: a huge one
// is read only as far as its settings go, and what is no regular file is
// taken as no file at all.
TEST(SettingsFileOfAnyKind, TheFirstScreenComesAtOnce) {
  struct Case {
    const char* name;
    void (*make)(const TempDisk& disk);
    int row;
    const char* text;  // on the first screen
  };
  const Case cases[] = {
      {"a sparse file of 2 GiB",
       [](const TempDisk& disk) {
         disk.Write("Lyrix.INI", "Y");
         std::filesystem::resize_file(disk.PathOf("Lyrix.INI"), std::uintmax_t{2} << 30);
       },
       24, "F3-NOTICE  ESC-Exit"},
      {"a FIFO", [](const TempDisk& disk) { mkfifo(disk.PathOf("Lyrix.INI").c_str(), 0600); }, 16,
       "Do you have a color screen? [ ]"},
      {"a link to /dev/zero",
       [](const TempDisk& disk) { std::filesystem::create_symlink("/dev/zero", disk.PathOf("Lyrix.INI")); }, 16,
       "Do you have a color screen? [ ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDisk disk({"shelf"});
    c.make(disk);
    PtyTerminal terminal(ShelfOptions(disk));
    EXPECT_TRUE(terminal.WaitForText(c.row, c.text));
  }
}

// The reader's terminal takes no output (its queue full, as when a link
// stalls or a terminal stops reading; or stopped by flow control): a break
// still ends the program, and the terminal's restore is what it reads once
// it reads again, the frames it never took thrown away.
TEST(BlockedOutput, ABreakEndsTheProgramAndTheRestoreReachesTheTerminal) {
  struct Case {
    const char* name;
    const char* program;
    int row;
    const char* text;
    bool stopOutput;  // else the queue is filled
  };
  const Case cases[] = {
      {"the menu, its output queue full", "shelf", 24, "F3-NOTICE  ESC-Exit", false},
      {"the menu, its output stopped", "shelf", 24, "F3-NOTICE  ESC-Exit", true},
      {"the viewer, its output queue full", "Sela", 23, "SELANTARA", false},
  };
  const std::string fresh = FreshModes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDisk disk({c.program});
    disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
    PtyTerminal::Options options = ProgramOptions(disk, c.program);
    PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.WaitForText(c.row, c.text));
    if (c.stopOutput) terminal.StopOutput(true);
    else ASSERT_GT(terminal.FillOutputQueue(), 0U);
    // A key that draws a new screen, whose frame finds no room; then,
    // once the program is at it, the break.
    terminal.Send(c.program == std::string("shelf") ? kF1 : " ");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    terminal.Send("\x03");
    EXPECT_EQ(terminal.WaitForExitUnread(), 255);
    if (c.stopOutput) terminal.StopOutput(false);
    terminal.Settle();
    EXPECT_EQ(terminal.ModesText(), fresh) << "the reader's modes are not back";
    EXPECT_EQ(ReportModes(terminal, {7, 25, 1047}), "?7:1 ?25:1 ?1047:2 ") << "autowrap, cursor, alternate screen";
    EXPECT_NE(ScreenText(terminal).find("^C"), std::string::npos) << "no ^C on the reader's screen";
  }
}

// A storm of mouse and focus reports while the terminal takes no output
// (its queue full, or stopped): the program still ends on a key, and the
// restore reaches the terminal whole, not only its modes.
TEST(BlockedOutput, AStormOfReportsWhileTheTerminalTakesNothingEndsWithTheTerminalWhole) {
  const std::string fresh = FreshModes();
  for (const bool stopOutput : {false, true}) {
    SCOPED_TRACE(stopOutput ? "output stopped" : "output queue full");
    TempDisk disk({"Ombrela"});
    PtyTerminal::Options options = ProgramOptions(disk, "Ombrela");
    PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.WaitForText(1, "OMBRELA - an EGA experiment"));
    if (stopOutput) terminal.StopOutput(true);
    else ASSERT_GT(terminal.FillOutputQueue(), 0U);
    std::string storm;
    for (int i = 0; i < 100; ++i) storm += "\x1b[<35;10;5M\x1b[I\x1b[O";
    terminal.Send(storm);
    terminal.Send("q");
    EXPECT_EQ(terminal.WaitForExitUnread(20000), 0);
    if (stopOutput) terminal.StopOutput(false);
    terminal.Settle();
    EXPECT_EQ(terminal.ModesText(), fresh) << "the reader's modes are not back";
    EXPECT_EQ(ReportModes(terminal, {7, 25, 1047}), "?7:1 ?25:1 ?1047:2 ") << "autowrap, cursor, alternate screen";
  }
}

// A terminal type that carries escapes, or is very long, is shown in the
// error made visible and cut short: nothing of it acts on the terminal.
TEST(HostileTerminalType, IsShownEscapedAndCutInTheError) {
  struct Case {
    std::string term;
    std::string shown;
  };
  const Case cases[] = {
      {"x\x1b[31mred\x1b]0;owned\a", "'x\\e[31mred\\e]0;owned\\a'"},
      {std::string(5000, 'a'), "'" + std::string(64, 'a') + "...'"},
      {"\x9b" "2J\xc2\x9b" "5n", "'\\x9b2J\\xc2\\x9b5n'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TempDisk disk({"shelf"});
    PtyTerminal::Options options = ShelfOptions(disk);
    options.environment["TERM"] = c.term;
    PtyTerminal terminal(options);
    EXPECT_EQ(terminal.WaitForExit(), 1);
    const std::string& output = terminal.Output();
    EXPECT_NE(output.find(c.shown), std::string::npos) << output;
    EXPECT_EQ(output.find_first_of("\x1b\a\x9b"), std::string::npos) << "a byte of TERM reached the terminal raw";
    EXPECT_LT(output.size(), 200U);
  }
}

}  // namespace
}  // namespace e2e
