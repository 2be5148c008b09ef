#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "tests/e2e/EndToEnd.h"
#include "tests/e2e/TerminalState.h"

namespace e2e {
namespace {

// The menu with a stand-in for the viewer that the test writes.
class HandOver : public ::testing::Test {
 protected:
  HandOver() { disk.Write("Lyrix.INI", kWhiteOnBlackSettings); }
  TempDisk disk = TempDisk({"shelf"});
};

// The menu, whole and framed, drawn again after the program it started.
bool FramedMenuBack(PtyTerminal& terminal) {
  return MenuBackFromProgram(terminal) && terminal.WaitFor([&] {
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
  EXPECT_TRUE(FramedMenuBack(terminal));
  ASSERT_EQ(terminal.WaitForExit(300), std::nullopt);
  ASSERT_TRUE(ConfirmExit(terminal));
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

// What a started program left on, as the reader meets it: on the menu
// drawn after it, and on their own screen once the menu has ended.
struct LeftBehind {
  std::string menuPicture;  // every cell of the menu, and the cursor
  std::string menuModes;    // the terminal's modes under the menu
  std::string menuKeys;     // what keys, a paste, focus and a click send there
  std::string modesAfter;   // the same on the reader's screen after the end
  std::string keysAfter;
  std::string probeAfter;   // a text then written there, as it shows
};

// A line of text written as the next program would write it, cell by cell:
// its characters and how each looks.
std::string ProbeText(PtyTerminal& terminal) {
  WriteAsAProgram(terminal, "\r\n");
  const int row = terminal.CursorRow();
  constexpr std::string_view kProbe = "Aldoria lqkx";
  WriteAsAProgram(terminal, kProbe);
  std::string shown;
  for (int column = 1; column <= static_cast<int>(kProbe.size()); ++column) {
    const Cell cell = terminal.CellAt(column, row);
    shown += cell.text + (cell.foreground.isDefault ? "" : "{fg}") + (cell.background.isDefault ? "" : "{bg}") +
             (cell.bold ? "{b}" : "") + (cell.blink ? "{k}" : "") + (cell.reverse ? "{r}" : "");
  }
  return shown;
}

// The menu, a viewer that writes `leftover` and ends, the menu again, its end.
LeftBehind AfterAProgramThatLeaves(std::string_view leftover) {
  TempDisk disk({"shelf"});
  disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
  disk.Write("leftover", leftover);
  disk.WriteScript("Sela", "#!/bin/sh\ncat leftover\n");
  PtyTerminal terminal(ShelfOptions(disk));
  LeftBehind seen;
  if (!MenuShown(terminal)) return seen;
  terminal.Send("6");
  terminal.Settle(200);
  if (!FramedMenuBack(terminal)) return seen;
  terminal.Settle(100);
  seen.menuPicture = WholePicture(terminal);
  seen.menuModes = ReportModes(terminal);
  seen.menuKeys = WhatKeysSend(terminal);
  if (!ConfirmExit(terminal) || terminal.WaitForExit() != 0) return seen;
  seen.modesAfter = ReportModes(terminal);
  seen.keysAfter = WhatKeysSend(terminal);
  seen.probeAfter = ProbeText(terminal);
  return seen;
}

TEST(HandOverModes, EveryModeAProgramLeavesIsResetForTheMenuAndForTheReaderAfter) {
  const LeftBehind clean = AfterAProgramThatLeaves("");
  ASSERT_NE(clean.menuPicture.find("MAIN MENU"), std::string::npos);
  // The reader's screen as a fresh terminal has it.
  EXPECT_EQ(clean.modesAfter,
            "?1:2 ?5:2 ?6:2 ?7:1 ?25:1 ?69:2 ?1000:2 ?1002:2 ?1003:2 ?1004:2 ?1005:2 ?1006:2 ?1015:2 ?1047:2 ?2004:2 ");
  // This libvterm sends a click even with every mouse report off: only the
  // click's form (X10, not SGR, UTF-8 or urxvt) tells there.
  EXPECT_EQ(clean.keysAfter, "up=\\e[A keypad1=1 paste= focus= click=\\e[M ##\\e[M###");
  EXPECT_EQ(clean.probeAfter, "Aldoria lqkx");

  struct Case {
    const char* left;
    std::string_view bytes;
  };
  const Case cases[] = {
      {"G1 the line-drawing set, shifted out", "\x1b)0\x0e"},
      {"G0 the line-drawing set", "\x1b(0"},
      {"G2 the line-drawing set, locking shift 2", "\x1b*0\x1bn"},
      {"G3 the line-drawing set, locking shift 3", "\x1b+0\x1bo"},
      {"bold, blinking, reverse red on white", "\x1b[1;5;7;31;47m"},
      {"reverse video", "\x1b[?5h"},
      {"cursor keys and keypad in application mode", "\x1b[?1h\x1b="},
      {"X10 and normal mouse reports in UTF-8 form", "\x1b[?9h\x1b[?1000h\x1b[?1005h"},
      {"button and motion reports in SGR form", "\x1b[?1002h\x1b[?1003h\x1b[?1006h"},
      {"highlight and urxvt mouse reports", "\x1b[?1001h\x1b[?1015h"},
      {"focus reports", "\x1b[?1004h"},
      {"bracketed paste", "\x1b[?2004h"},
      {"progressive keyboard levels and flags", "\x1b[>1u\x1b[>3u\x1b[=5u"},
      {"autowrap off", "\x1b[?7l"},
      {"insert and newline modes", "\x1b[4h\x1b[20h"},
      {"a scroll region, origin mode, insert mode, G0 line drawing", "\x1b[5;10r\x1b[?6h\x1b[4h\x1b(0"},
      {"left and right margins", "\x1b[?69h\x1b[10;70s"},
      {"the cursor hidden, as a blinking bar", "\x1b[?25l\x1b[5 q"},
      {"the alternate screen, not left", "\x1b[?1049h"},
      {"all of them at once",
       "\x1b)0\x0e\x1b[1;7;31m\x1b[?5h\x1b[?1h\x1b=\x1b[?1003h\x1b[?1006h\x1b[?1004h\x1b[?2004h\x1b[>1u"
       "\x1b[?7l\x1b[4h\x1b[20h\x1b[5;10r\x1b[?6h\x1b[?25l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    const LeftBehind seen = AfterAProgramThatLeaves(c.bytes);
    EXPECT_EQ(seen.menuPicture, clean.menuPicture);
    EXPECT_EQ(seen.menuModes, clean.menuModes);
    EXPECT_EQ(seen.menuKeys, clean.menuKeys);
    EXPECT_EQ(seen.modesAfter, clean.modesAfter);
    EXPECT_EQ(seen.keysAfter, clean.keysAfter);
    EXPECT_EQ(seen.probeAfter, clean.probeAfter);
  }
}

// A terminal of the Linux console's type shows the end of a sequence it
// does not know as text: after a program it gets only what it reads.
TEST(HandOverModes, ATerminalOfTheLinuxConsolesTypeGetsOnlyWhatItReads) {
  TempDisk disk({"shelf"});
  disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
  disk.WriteScript("Sela", "#!/bin/sh\nprintf 'x'\n: > ran\n");
  PtyTerminal::Options options = ShelfOptions(disk);
  options.environment["TERM"] = "linux";
  PtyTerminal terminal(options);
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("6");
  // This type has no alternate screen to count: the program's own mark
  // says it ran, and the menu's frame that it was drawn again after.
  ASSERT_TRUE(terminal.WaitFor([&] { return std::filesystem::exists(disk.PathOf("ran")); }));
  terminal.Settle(200);
  ASSERT_TRUE(terminal.WaitFor([&] {
    return terminal.CellAt(1, 1).text == "\u2554" && terminal.RowText(2).find("MAIN MENU") != std::string::npos;
  }));
  ASSERT_TRUE(ConfirmExit(terminal));
  EXPECT_EQ(terminal.WaitForExit(), 0);
  // The forms it cannot read: G2 and G3, the cursor's shape, the keyboard
  // protocol's levels and xterm's modified keys.
  for (const std::string_view unread : {"\x1b*", "\x1b+", " q", "\x1b[<", "\x1b[=", "\x1b[>"}) {
    EXPECT_EQ(terminal.Output().find(unread), std::string::npos) << "sent " << unread.substr(1);
  }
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
  EXPECT_TRUE(FramedMenuBack(terminal));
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

// The menu has SIGHUP blocked and the program ignores it: the menu sees
// the terminal go, ends the program and ends itself.
TEST(HandOverSignals, AHangUpDuringAHandOverEndsTheProgramAndTheMenuEvenWhenNeitherTakesTheSignal) {
  TempDisk disk({"shelf"});
  disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
  disk.WriteScript("Sela", "#!/bin/sh\ntrap '' HUP\necho $$ > started\nwhile :; do sleep 0.05; done\n");
  PtyTerminal::Options options = ShelfOptions(disk);
  options.command = {WITH_SIGNALS_BLOCKED_PATH, std::to_string(SIGHUP), "--", disk.PathOf("shelf")};
  PtyTerminal terminal(options);
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("6");
  pid_t program = 0;
  ASSERT_TRUE(terminal.WaitFor([&] {
    program = static_cast<pid_t>(std::atoi(disk.Read("started").c_str()));
    return program > 0;
  }));
  terminal.HangUp();
  EXPECT_TRUE(terminal.WaitForExit(5000).has_value()) << "the menu still runs after the hang-up";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (kill(program, 0) == 0 && std::chrono::steady_clock::now() < deadline) usleep(10000);
  const bool stillRuns = kill(program, 0) == 0;
  EXPECT_FALSE(stillRuns) << "the program still runs after the hang-up";
  if (stillRuns) kill(program, SIGKILL);  // nothing of the test left behind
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
