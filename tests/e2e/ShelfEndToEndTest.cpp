/*
 * Runs the shelf program in an emulated terminal against a scratch disk, sends it keys as a reader
 * would, and checks text, colours, exit codes and terminal modes. Each test waits for the menu
 * before its first key, and waits again for a program's or document's own text before sending keys
 * meant for that. Where a test ends the menu, it takes the exit code first and then compares the
 * modes with those of a fresh terminal. The viewer and the missing or misbehaving programs share a
 * fixture; the pager tests build their own disks, since they need other files.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <string_view>

#include "tests/e2e/EndToEnd.h"

namespace e2e {
namespace {

Colour Rgb(int red, int green, int blue) { return Colour{false, -1, red, green, blue}; }

// Sends `choice` from a menu with entry 3 highlighted, then Down: a choice
// carried out draws the menu anew with entry 1 highlighted, so only then
// does the Down land on entry 2. False when it does not.
bool ChoiceCarriedOut(PtyTerminal& terminal, std::string_view choice) {
  // Both go out in one write, so the Down is already waiting when the choice is acted on. Had the
  // choice been ignored, the Down would move the bar on from entry 3 instead of landing on 2.
  terminal.Send(std::string(choice) + "\x1b[B");
  return EntryHighlighted(terminal, 2);
}

// Each test gets a new disk, so removing or adding a program in one cannot affect another. Ombrela
// is left out: a test that needs it writes its own.
class ShelfEndToEnd : public ::testing::Test {
 protected:
  // The disk is a member and so exists before this body runs, although it is declared below.
  ShelfEndToEnd() { disk.Write("Lyrix.INI", kWhiteOnBlackSettings); }
  TempDisk disk{{"shelf", "Sela"}};
};

TEST_F(ShelfEndToEnd, ShowsTheMainMenu) {
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(MenuShown(terminal));
  EXPECT_EQ(terminal.RowText(2).find("\u2551   MAIN MENU"), 0u);
  EXPECT_NE(terminal.RowText(2).find("ORVEL POETRY  1980-1990"), std::string::npos);
  EXPECT_EQ(terminal.CellAt(5, 2).foreground, Rgb(85, 255, 255));
  EXPECT_EQ(terminal.CellAt(5, 2).background, Rgb(170, 170, 170));
  EXPECT_EQ(terminal.CellAt(1, 1).foreground, Rgb(0, 0, 170));
  EXPECT_EQ(terminal.CellAt(1, 1).text, "\u2554");
  // Entry n stands on row 4 + 2n with its number in column 27: entry 1 on row 6, entry 2 on row 8,
  // entry 7 on row 18. The red background marks the highlighted one.
  EXPECT_EQ(terminal.CellAt(27, 6).text, "1");
  EXPECT_EQ(terminal.CellAt(27, 6).background, Rgb(170, 0, 0));
  EXPECT_EQ(terminal.CellAt(27, 8).background, Rgb(0, 0, 0));
  EXPECT_NE(terminal.RowText(18).find("7. Dereduze  (EGA Only)"), std::string::npos);
  EXPECT_EQ(terminal.CursorColumn(), 38);
  EXPECT_EQ(terminal.CursorRow(), 20);
}

TEST_F(ShelfEndToEnd, ChoosingSixRunsTheViewerAndComesBackWithEntryOneHighlighted) {
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r");  // Down to entry 6, Enter
  ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
  ASSERT_TRUE(PageThroughTheViewer(terminal));
  ASSERT_TRUE(MenuShown(terminal));
  EXPECT_EQ(terminal.CellAt(27, 6).background, Rgb(170, 0, 0));
  // Row 16 is entry 6, the one chosen: its bar must be gone, not just a second one drawn on entry
  // 1.
  EXPECT_EQ(terminal.CellAt(27, 16).background, Rgb(0, 0, 0));
  ASSERT_TRUE(ConfirmExit(terminal));
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(terminal.ModesText(), FreshModes());
}

// The break key in the viewer ends the viewer alone, and its "^C" goes
// with it, as the menu on the PC drew over it at once: once the menu has
// ended, only the menu's own break has left one on the reader's screen.
TEST_F(ShelfEndToEnd, TheBreakKeyEndsTheViewerButNotTheMenuAndOnlyTheMenusBreakLeavesCtrlC) {
  for (const bool menuEndsByBreak : {true, false}) {
    SCOPED_TRACE(menuEndsByBreak ? "the menu ended by the break key" : "the menu left normally");
    PtyTerminal terminal(ShelfOptions(disk));
    ASSERT_TRUE(MenuShown(terminal));
    terminal.Send("6");
    ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
    terminal.Send("\x03");
    ASSERT_TRUE(MenuShown(terminal));
    // The menu on the screen does not yet prove that it survived the break, as it could still end
    // a moment later. This short wait has to run out without an exit code.
    EXPECT_EQ(terminal.WaitForExit(200), std::nullopt);
    if (menuEndsByBreak) {
      terminal.Send("\x03");
      EXPECT_EQ(terminal.WaitForExit(), 255);
    } else {
      ASSERT_TRUE(ConfirmExit(terminal));
      EXPECT_EQ(terminal.WaitForExit(), 0);
    }
    EXPECT_EQ(terminal.ModesText(), FreshModes());
    int marks = 0;
    // Counts rows that hold the mark, looking at the whole screen because a mark left by the
    // viewer could stand anywhere.
    for (int row = 1; row <= 25; ++row) marks += terminal.RowText(row).find("^C") != std::string::npos ? 1 : 0;
    EXPECT_EQ(marks, menuEndsByBreak ? 1 : 0);
    if (menuEndsByBreak) {
      EXPECT_EQ(terminal.RowText(1).substr(0, 2), "^C");
    }
  }
}

TEST_F(ShelfEndToEnd, AMissingProgramBringsTheMenuStraightBack) {
  std::filesystem::remove(disk.Path() + "/Sela");
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(MenuShown(terminal));
  // Each round of the loop starts from entry 2: its Down goes to 3, where ChoiceCarriedOut has to
  // begin, and a choice carried out leaves the bar on 2 again.
  terminal.Send("\x1b[B");
  ASSERT_TRUE(EntryHighlighted(terminal, 2));
  for (const char* choice : {"7", "6"}) {  // no Ombrela either
    terminal.Send("\x1b[B");
    ASSERT_TRUE(EntryHighlighted(terminal, 3));
    ASSERT_TRUE(ChoiceCarriedOut(terminal, choice)) << choice;
  }
  EXPECT_TRUE(MenuShown(terminal));
}

TEST_F(ShelfEndToEnd, AProgramThatLeavesTheTerminalInAStrangeModeDoesNotBreakTheMenu) {
  // Sets raw input without echo or signals, hides the cursor, turns mouse reports on and fills the
  // screen with red on white. It then kills itself, so nothing of this is undone by the script.
  disk.WriteScript("Ombrela", "#!/bin/sh\nstty raw -echo -isig\nprintf '\\033[?25l\\033[?1000h\\033[31;47m\\033[2J'\nkill -SEGV $$\n");
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("7");
  // The program's own screen first, so that the menu seen next is the one drawn after it.
  ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Output().find("\x1b[31;47m\x1b[2J") != std::string::npos; }));
  ASSERT_TRUE(MenuShown(terminal));
  EXPECT_EQ(terminal.CellAt(27, 6).background, Rgb(170, 0, 0));
  // A cell away from the highlighted entry: black here shows that the script's white fill was
  // painted over.
  EXPECT_EQ(terminal.CellAt(40, 12).background, Rgb(0, 0, 0));
  terminal.Send("\x1b[B");  // keys still decoded: the menu's own modes are back
  ASSERT_TRUE(EntryHighlighted(terminal, 2));
  ASSERT_TRUE(ConfirmExit(terminal));
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(terminal.ModesText(), FreshModes());
}

TEST_F(ShelfEndToEnd, ProgramsAreNeverLookedUpOnThePath) {
  std::filesystem::remove(disk.Path() + "/Sela");
  const std::string bin = disk.Path() + "/bin";
  std::filesystem::create_directory(bin);
  // Running this script leaves a file behind, which is how the test would find out that it had
  // been started.
  disk.WriteScript("bin/Sela", "#!/bin/sh\ntouch " + disk.Path() + "/ran-from-path\n");
  // Under both names, so that a search of the path with or without the extension would find it.
  std::filesystem::copy_file(disk.Path() + "/bin/Sela", disk.Path() + "/bin/Sela.exe");
  PtyTerminal::Options options = ShelfOptions(disk);
  options.environment["PATH"] = bin + ":/usr/bin:/bin";
  PtyTerminal terminal(options);
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("\x1b[B\x1b[B");
  ASSERT_TRUE(EntryHighlighted(terminal, 3));
  ASSERT_TRUE(ChoiceCarriedOut(terminal, "6"));
  // Looked at once the menu is back, when a script that had been started would have left its file.
  EXPECT_FALSE(std::filesystem::exists(disk.Path() + "/ran-from-path"));
}

TEST_F(ShelfEndToEnd, AConfirmedExitEndsWithZeroAndCtrlCWith255) {
  {
    PtyTerminal terminal(ShelfOptions(disk));
    ASSERT_TRUE(MenuShown(terminal));
    terminal.Send("\x1b");
    ASSERT_TRUE(terminal.WaitForText(13, "Are you sure you want to exit? [N]"));
    terminal.Send("Y\r");
    ASSERT_TRUE(terminal.WaitFor([&] { return terminal.RowText(13).find("Are you sure") == std::string::npos; }));
    ASSERT_TRUE(ConfirmExit(terminal));
    EXPECT_EQ(terminal.WaitForExit(), 0);
    EXPECT_EQ(terminal.ModesText(), FreshModes());
  }
  {
    // A new terminal, since the program in the first one has ended. Here the break key ends the
    // menu with no question asked.
    PtyTerminal terminal(ShelfOptions(disk));
    ASSERT_TRUE(MenuShown(terminal));
    terminal.Send("\x03");
    EXPECT_EQ(terminal.WaitForExit(), 255);
    EXPECT_EQ(terminal.ModesText(), FreshModes());
  }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

TEST(PagerEndToEnd, AChosenCollectionPagesAndEscReturnsToTheMenu) {
  TempDisk disk{{"shelf", "Vanto.doc"}};
  disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("4");
  ASSERT_TRUE(terminal.WaitForText(24, "F1 - HELP"));
  EXPECT_NE(terminal.RowText(7).find("V A N T O"), std::string::npos);
  EXPECT_EQ(terminal.CellAt(1, 1).text, "\u2554");
  EXPECT_EQ(terminal.CursorColumn(), 2);
  EXPECT_EQ(terminal.CursorRow(), 24);
  const std::string firstPage = terminal.RowText(10);
  terminal.Send(" ");
  // Both conditions are needed: the help hint could go, or the text change, while the page is
  // still being drawn.
  ASSERT_TRUE(terminal.WaitFor([&] {
    return terminal.RowText(24).find("F1 - HELP") == std::string::npos && terminal.RowText(10) != firstPage;
  }));
  terminal.Send("\x1bOP");  // F1: the pager's key bar
  ASSERT_TRUE(terminal.WaitForText(24, "ESC - Escape          SPACEBAR - Next Page"));
  terminal.Send("\x1b");
  ASSERT_TRUE(MenuShown(terminal));
  // The extra parentheses keep the macro from taking the commas inside the braces as separators of
  // its own arguments.
  EXPECT_EQ(terminal.CellAt(27, 6).background, (Colour{false, -1, 170, 0, 0}));
  // Row 12 is entry 4, the collection that was chosen; the bar has gone back to entry 1.
  EXPECT_EQ(terminal.CellAt(27, 12).background, (Colour{false, -1, 0, 0, 0}));
}

TEST(PagerEndToEnd, AMissingDocumentShowsTheMessage) {
  // The disk holds the menu program and no documents, so entry 2 has nothing to open.
  TempDisk disk({"shelf"});
  disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("2");
  ASSERT_TRUE(terminal.WaitForText(11, "This poetry collection is NOT present on this disk"));
  terminal.Send(" ");
  ASSERT_TRUE(MenuShown(terminal));
}

}  // namespace
}  // namespace e2e
