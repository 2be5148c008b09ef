#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/e2e/EndToEnd.h"

namespace e2e {
namespace {

// The menu with a stand-in for the viewer that the test writes.
class HandOver : public ::testing::Test {
 protected:
  HandOver() { disk.Write("Lyrix.INI", kWhiteOnBlackSettings); }
  TempDisk disk = TempDisk({"shelf"});
};

bool FramedMenuShown(PtyTerminal& terminal) {
  return MenuShown(terminal) && terminal.WaitFor([&] {
    return terminal.CellAt(1, 1).text == "\u2554" && terminal.CellAt(1, 25).text == "\u255a" &&
           terminal.CellAt(79, 25).text == "\u255d" && terminal.RowText(2).find("MAIN MENU") != std::string::npos;
  });
}

TEST_F(HandOver, ACtrlSTypedWhileTheProgramRunsDoesNotFreezeTheMenu) {
  // While the program runs the reader's own modes apply, flow control on:
  // the ^S stops the terminal's output until our modes are back.
  disk.WriteScript("Sela", "#!/bin/sh\nsleep 0.5\n");
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("6");
  terminal.Settle(150);
  terminal.Send("\x13");
  EXPECT_TRUE(FramedMenuShown(terminal));
  ASSERT_EQ(terminal.WaitForExit(300), std::nullopt);
  ASSERT_TRUE(ConfirmExit(terminal));
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST_F(HandOver, ModesAProgramLeavesBehindAreResetForTheMenu) {
  // A scroll region over rows 5 to 10, origin mode, insert mode and the
  // line-drawing character set, none of them undone.
  disk.WriteScript("Sela", "#!/bin/sh\nprintf '\\033[5;10r\\033[?6h\\033[4h\\033(0'\n");
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("6");
  terminal.Settle(200);
  ASSERT_TRUE(FramedMenuShown(terminal));
  EXPECT_NE(terminal.RowText(24).find("F1-Help  F2-SetUp"), std::string::npos);
  EXPECT_NE(terminal.RowText(6).find("1. Aldoria"), std::string::npos);
  EXPECT_NE(terminal.RowText(18).find("7. Dereduze  (EGA Only)"), std::string::npos);
}

TEST_F(HandOver, ASecondBreakKeyEndsAProgramThatIgnoresTheFirst) {
  disk.WriteScript("Sela", "#!/bin/sh\ntrap '' INT\nwhile :; do sleep 0.05; done\n");
  PtyTerminal terminal(ShelfOptions(disk));
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("6");
  terminal.Settle(200);
  terminal.Send("\x03");
  terminal.Settle(200);
  terminal.Send("\x03");
  EXPECT_TRUE(FramedMenuShown(terminal));
  EXPECT_EQ(terminal.WaitForExit(200), std::nullopt) << "only the program ends";
}

TEST(HandOverSignals, TerminatingTheMenuEndsTheRunningViewerAndRestoresTheTerminal) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    TempDisk disk{{"shelf", "Sela"}};
    disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
    PtyTerminal terminal(ShelfOptions(disk));
    ASSERT_TRUE(MenuShown(terminal));
    terminal.Send("6");
    ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
    kill(terminal.Pid(), signal);
    EXPECT_EQ(terminal.WaitForExit(3000), 128 + signal);
    // The viewer is gone too: nobody left the terminal raw.
    EXPECT_EQ(terminal.ModesText(), FreshModes());
  }
}

TEST(HandOverSignals, AHungUpTerminalEndsEveryProgramPromptlyEvenWithHangUpBlocked) {
  struct Case {
    std::string program;
    int row;
    std::string text;
  };
  const Case cases[] = {
      {"shelf", 24, "F3-NOTICE  ESC-Exit"},
      {"Sela", 23, "SELANTARA"},
      {"Ombrela", 1, "OMBRELA - an EGA experiment"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TempDisk disk{{"shelf", "Sela", "Ombrela"}};
    disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
    PtyTerminal::Options options = ShelfOptions(disk);
    options.command = {WITH_SIGNALS_BLOCKED_PATH, std::to_string(SIGHUP), "--", disk.PathOf(c.program)};
    PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.WaitForText(c.row, c.text));
    terminal.HangUp();
    EXPECT_TRUE(terminal.WaitForExit(1000).has_value()) << "still running a second after the hang-up";
  }
}

}  // namespace
}  // namespace e2e
