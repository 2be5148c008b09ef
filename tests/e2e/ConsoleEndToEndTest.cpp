/*
 * Runs the console demo as a child process on a pseudo-terminal and checks the screen, cursor,
 * terminal modes and exit code as a terminal sees them. Most tests wait for the demo's prompt,
 * then send keys, signals or a new size, and wait for the answer to appear before looking at
 * single cells. The demo echoes each key code as a number and a blank in a window that starts at
 * column 7 of row 12, so that row tells which keys arrived and in what order. The last test uses
 * plain pipes instead, to see the refusal to run without a terminal.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "tests/e2e/EndToEnd.h"

namespace e2e {
namespace {

constexpr const char* kDemo = CONSOLE_DEMO_PATH;

PtyTerminal::Options DemoOptions() {
  PtyTerminal::Options options;
  options.command = {kDemo};
  return options;
}

// DrawDemo writes this text last, after the glyphs and colour rows, which makes it the sign that
// the demo has drawn its screen.
bool DemoReady(PtyTerminal& terminal) { return terminal.WaitForText(12, "Keys:"); }

TEST(ConsoleEndToEnd, ShowsEveryGlyphAndColourAsATerminalSeesThem) {
  PtyTerminal terminal(DemoOptions());
  ASSERT_TRUE(DemoReady(terminal));
  EXPECT_EQ(terminal.RowText(1).substr(0, 12), "CONSOLE DEMO");
  const Cell title = terminal.CellAt(1, 1);
  EXPECT_EQ(title.foreground, (Colour{false, -1, 0xFF, 0xFF, 0x55}));
  EXPECT_EQ(title.background, (Colour{false, -1, 0x00, 0x00, 0xAA}));

  struct Glyph {
    int code;
    const char* utf8;
  };
  // The demo puts a code at column 1 + code % 32 and row 3 + code / 32: 201 gives column 10, row
  // 9, the cell later tests look at again. Codes such as 7, 10, 13 and 27 would act as controls if
  // sent raw, so they must arrive as glyphs.
  for (const Glyph& g : {Glyph{1, "\u263A"}, {7, "\u2022"}, {10, "\u25D9"}, {13, "\u266A"}, {27, "\u2190"},
                         {65, "A"}, {127, "\u2302"}, {176, "\u2591"}, {201, "\u2554"}, {205, "\u2550"},
                         {219, "\u2588"}, {227, "\u03C0"}}) {
    EXPECT_EQ(terminal.CellAt(1 + g.code % 32, 3 + g.code / 32).text, g.utf8) << g.code;
  }

  // Red, green and blue for each DOS colour. The upper eight add 85 to each part of the lower
  // eight, and colour 6 is the odd one: its green is halved to 85, which makes brown instead of
  // dark yellow.
  const int cga[16][3] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
                          {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
                          {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
                          {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};
  for (int colour = 0; colour < 16; ++colour) {
    const Cell cell = terminal.CellAt(1 + colour, 14);
    EXPECT_EQ(cell.foreground, (Colour{false, -1, cga[colour][0], cga[colour][1], cga[colour][2]})) << colour;
    // An attribute byte has three bits for the background, so only colours 0 to 7 have a cell in
    // row 15.
    if (colour < 8) {
      EXPECT_EQ(terminal.CellAt(1 + colour, 15).background,
                (Colour{false, -1, cga[colour][0], cga[colour][1], cga[colour][2]}));
    }
  }
  // The demo writes attribute 0x8E here: the top bit is blink and the low four bits are 14,
  // yellow. The neighbour shows that blinking does not spill over.
  EXPECT_TRUE(terminal.CellAt(20, 14).blink);
  EXPECT_FALSE(terminal.CellAt(19, 14).blink);
  // "Keys:" ends in column 5, so column 7 comes from the demo's window, whose top left corner is
  // where the cursor goes.
  EXPECT_EQ(terminal.CursorColumn(), 7);
  EXPECT_EQ(terminal.CursorRow(), 12);
}

TEST(ConsoleEndToEnd, SixteenColourTerminalsGetTheAnsiColoursInTheirOrder) {
  PtyTerminal::Options options = DemoOptions();
  options.environment = {{"TERM", "xterm-16color"}, {"LC_ALL", "C.UTF-8"}};
  PtyTerminal terminal(options);
  ASSERT_TRUE(DemoReady(terminal));
  // DOS keeps blue in bit 0 and red in bit 2, ANSI the other way round, so the table swaps these
  // two bits: 3 (binary 011) becomes 6 (110), and 9 (1001) becomes 12 (1100).
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(terminal.CellAt(1 + colour, 14).foreground.index, ansi[colour]) << colour;
  }
  EXPECT_EQ(terminal.CellAt(2, 15).background.index, 4);  // DOS blue is ANSI 4
}

TEST(ConsoleEndToEnd, KeysArriveAsTheirPcCodes) {
  PtyTerminal terminal(DemoOptions());
  ASSERT_TRUE(DemoReady(terminal));
  struct Key {
    const char* bytes;
    const char* shown;
  };
  // A key without a character is read as two codes, 0 and then its scan code, so F1 shows as "0 59
  // ". The function and arrow keys come in several terminals' forms, and the two UTF-8 bytes of é
  // must give the single code 130. The literal for Alt-2 is split because "\x1b2" would be read as
  // one longer hex escape.
  const Key keys[] = {
      {"\x1bOP", "0 59 "}, {"\x1b[[B", "0 60 "}, {"\x1b[13~", "0 61 "}, {"\x1b[A", "0 72 "},
      {"\x1bOB", "0 80 "}, {"\x1bn", "0 49 "},  {"\x1b" "2", "0 121 "}, {"\xc3\xa9", "130 "},
      {"\r", "13 "},       {"\x1b", "27 "},
  };
  const auto trimmed = [](std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  for (const Key& key : keys) {
    terminal.Send(key.bytes);
    const std::string expected = trimmed(key.shown);
    EXPECT_TRUE(terminal.WaitFor([&] {
      const std::string row = trimmed(terminal.RowText(12));
      // Only the end of the row is compared, since earlier codes stand before it until the demo
      // clears its window past column 70. The blank in front keeps "30" from matching the end of
      // "130"; for the first key it is the empty column 6 after "Keys:".
      return row.size() >= expected.size() + 1 &&
             row.compare(row.size() - expected.size() - 1, std::string::npos, " " + expected) == 0;
    })) << key.bytes;
    // With "0 82" at the end of the row, the next wait cannot be met by what the previous key left
    // there.
    terminal.Send("\x1b[2~");  // Insert, 0 82, between the keys
    EXPECT_TRUE(terminal.WaitFor([&] { return trimmed(terminal.RowText(12)).ends_with(" 0 82"); }));
  }
}

TEST(ConsoleEndToEnd, EveryWayOutRestoresTheTerminal) {
  const std::string fresh = FreshModes();
  struct Way {
    const char* name;
    std::function<void(PtyTerminal&)> end;
    int exitCode;
  };
  // An end by signal gives 128 plus the signal's number, so SIGTERM, 15, gives 143. Ctrl-C gives
  // 255 and not the 130 that this rule would make of SIGINT, while Ctrl-backslash counts as
  // SIGQUIT.
  const Way ways[] = {
      {"q", [](PtyTerminal& t) { t.Send("q"); }, 0},
      {"ctrl-c", [](PtyTerminal& t) { t.Send("\x03"); }, 255},
      {"SIGTERM", [](PtyTerminal& t) { kill(t.Pid(), SIGTERM); }, 128 + SIGTERM},
      {"SIGHUP", [](PtyTerminal& t) { kill(t.Pid(), SIGHUP); }, 128 + SIGHUP},
      {"SIGQUIT", [](PtyTerminal& t) { kill(t.Pid(), SIGQUIT); }, 128 + SIGQUIT},
      {"SIGSEGV", [](PtyTerminal& t) { kill(t.Pid(), SIGSEGV); }, 128 + SIGSEGV},
      {"SIGABRT", [](PtyTerminal& t) { kill(t.Pid(), SIGABRT); }, 128 + SIGABRT},
      {"ctrl-backslash", [](PtyTerminal& t) { t.Send("\x1c"); }, 128 + SIGQUIT},
  };
  for (const Way& way : ways) {
    PtyTerminal terminal(DemoOptions());
    ASSERT_TRUE(DemoReady(terminal)) << way.name;
    // If the modes never changed, finding them equal after the exit would prove nothing.
    EXPECT_NE(terminal.ModesText(), fresh) << way.name << ": raw mode while running";
    way.end(terminal);
    EXPECT_EQ(terminal.WaitForExit(), way.exitCode) << way.name;
    EXPECT_EQ(terminal.ModesText(), fresh) << way.name;
    // Back on the normal screen, with autowrap on again.
    EXPECT_EQ(terminal.RowText(12).find("Keys:"), std::string::npos) << way.name;
    const std::string& output = terminal.Output();
    // The first sequence turns autowrap on, the second leaves the alternate screen.
    EXPECT_NE(output.rfind("\x1b[?7h"), std::string::npos) << way.name;
    EXPECT_NE(output.rfind("\x1b[?1049l"), std::string::npos) << way.name;
  }
}

TEST(ConsoleEndToEnd, TheBreakKeyShowsCaretCAndEndsWith255) {
  PtyTerminal terminal(DemoOptions());
  ASSERT_TRUE(DemoReady(terminal));
  terminal.Send("x\x03");
  EXPECT_EQ(terminal.WaitForExit(), 255);
  // The mark stands at the top left and the cursor on the row below, so whatever writes next
  // starts on a fresh line.
  EXPECT_EQ(terminal.RowText(1).substr(0, 2), "^C");
  EXPECT_EQ(terminal.CursorRow(), 2);
  EXPECT_EQ(terminal.CursorColumn(), 1);
}

TEST(ConsoleEndToEnd, ATooSmallTerminalGetsANoticeAndARedrawOnceEnlarged) {
  PtyTerminal terminal(DemoOptions());
  ASSERT_TRUE(DemoReady(terminal));
  // Both sides are below the 80 by 25 that the screen needs.
  terminal.Resize(60, 20);
  EXPECT_TRUE(terminal.WaitForText(1, "Screen too small."));
  EXPECT_TRUE(terminal.WaitForText(3, "now 60 x 20."));
  EXPECT_TRUE(terminal.WaitForText(4, "Please enlarge it,"));
  EXPECT_TRUE(terminal.WaitForText(5, "or press Ctrl-C"));
  EXPECT_TRUE(terminal.WaitForText(6, "to leave."));
  terminal.Resize(100, 30);  // the screen in the middle: 10 columns and 2 rows in
  // Row 3 shows the demo's title only once the demo is drawn again.
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.RowText(3).substr(10, 12) == "CONSOLE DEMO"; }));
  EXPECT_TRUE(terminal.WaitForText(14, "Keys:"));
  // The glyph of code 201 has moved with the screen, from 10, 9 to 20, 11.
  EXPECT_EQ(terminal.CellAt(20, 11).text, "\u2554");
  terminal.Send("a");
  EXPECT_TRUE(terminal.WaitForText(14, "97 "));
}

// In a larger terminal the screen stands in the middle, and everything
// around it is black, after every resize.
TEST(ConsoleEndToEnd, ALargerTerminalShowsTheScreenCentredOnBlack) {
  PtyTerminal terminal(DemoOptions());
  ASSERT_TRUE(DemoReady(terminal));
  struct Size {
    int columns, rows;
    int left, top;  // where the screen starts, less one
  };
  const Colour black{false, -1, 0, 0, 0};
  const Colour blue{false, -1, 0, 0, 0xAA};
  int cursorColumn = 7;  // on the screen; each key typed shows its code and a blank
  // An odd spare column or row goes to the right or the bottom: 81 by 26 leaves the screen at the
  // corner, and 83 columns leave one on the left and two on the right.
  for (const Size size : {Size{100, 30, 10, 2}, Size{81, 26, 0, 0}, Size{83, 25, 1, 0}}) {
    terminal.Resize(size.columns, size.rows);
    const std::string at = std::to_string(size.columns) + " x " + std::to_string(size.rows);
    // The bottom right corner lies outside the screen in all three sizes, so its black shows that
    // the surroundings have been painted too.
    ASSERT_TRUE(terminal.WaitFor([&] {
      return terminal.RowText(12 + size.top).substr(static_cast<std::size_t>(size.left), 5) == "Keys:" &&
             terminal.CellAt(size.columns, size.rows).background == black;
    })) << at;
    // Lets the rest of the repaint arrive, because the checks below read each cell once without
    // waiting.
    terminal.Settle(50);
    EXPECT_EQ(terminal.RowText(1 + size.top).substr(static_cast<std::size_t>(size.left), 12), "CONSOLE DEMO") << at;
    EXPECT_EQ(terminal.CellAt(1 + size.left, 1 + size.top).background, blue) << at;
    EXPECT_EQ(terminal.CellAt(10 + size.left, 9 + size.top).text, "\u2554") << at;
    for (int row = 1; row <= size.rows; ++row) {
      for (int column = 1; column <= size.columns; ++column) {
        const bool onScreen = column > size.left && column <= size.left + 80 && row > size.top && row <= size.top + 25;
        if (onScreen) continue;
        const Cell cell = terminal.CellAt(column, row);
        EXPECT_EQ(cell.background, black) << at << ": " << column << ", " << row;
        EXPECT_TRUE(cell.text.empty() || cell.text == " ") << at << ": " << column << ", " << row;
      }
    }
    EXPECT_EQ(terminal.CursorColumn(), cursorColumn + size.left) << at;
    EXPECT_EQ(terminal.CursorRow(), 12 + size.top) << at;
    terminal.Send("a");
    EXPECT_TRUE(terminal.WaitForText(12 + size.top, "97 ")) << at;
    terminal.Send("b");
    EXPECT_TRUE(terminal.WaitForText(12 + size.top, "98 ")) << at;
    // "97 98 " is six characters, so the rounds begin at columns 7, 13 and 19, well before the
    // demo would clear its window.
    cursorColumn += 6;
  }
}

TEST(ConsoleEndToEnd, CtrlCLeavesFromTheSizeNoticeAsTheNoticeSays) {
  PtyTerminal terminal(DemoOptions());
  ASSERT_TRUE(DemoReady(terminal));
  terminal.Resize(60, 20);
  ASSERT_TRUE(terminal.WaitForText(5, "or press Ctrl-C"));
  terminal.Send("\x03");
  EXPECT_EQ(terminal.WaitForExit(), 255);
  EXPECT_EQ(terminal.ModesText(), FreshModes());
}

TEST(ConsoleEndToEnd, ContinuingAfterAStopRepaintsTheWholeScreen) {
  PtyTerminal terminal(DemoOptions());
  ASSERT_TRUE(DemoReady(terminal));
  terminal.Settle(50);
  // The search for the clearing sequence starts here, so the one from the first drawing does not
  // count.
  const std::size_t before = terminal.Output().size();
  // A process cannot catch SIGSTOP, so the program can act only once SIGCONT arrives.
  kill(terminal.Pid(), SIGSTOP);
  kill(terminal.Pid(), SIGCONT);
  // A repaint from scratch clears the screen and draws it again.
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.Output().find("\x1b[2J", before) != std::string::npos; }));
  EXPECT_TRUE(DemoReady(terminal));
  terminal.Send("\x1a");  // Ctrl-Z: leaves and comes back (nothing can stop it without a shell)
  terminal.Send("q");
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(terminal.ModesText(), FreshModes());
}

TEST(ConsoleEndToEnd, AFrameTheTerminalTakesNothingOfIsDroppedAndTheNextDrawnWhole) {
  PtyTerminal terminal(DemoOptions());
  ASSERT_TRUE(DemoReady(terminal));
  // The first drawing must be through before output is held, or it would be the frame that gets
  // stuck.
  terminal.Settle(50);
  terminal.StopOutput(true);
  terminal.Send("a");
  // The program gives up on the frame after two seconds without a byte taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  terminal.StopOutput(false);
  const std::size_t mark = terminal.Output().size();
  terminal.Settle(200);
  EXPECT_EQ(terminal.RowText(12).find("97 "), std::string::npos) << "the dropped frame came after all";
  terminal.Send("b");
  // The 97 shows that the key was taken although its frame was lost; one new key brings both codes
  // to the screen.
  EXPECT_TRUE(terminal.WaitForText(12, "97 98 "));
  EXPECT_NE(terminal.Output().find("\x1b[2J", mark), std::string::npos) << "no repaint from scratch";
  EXPECT_EQ(terminal.RowText(1).substr(0, 12), "CONSOLE DEMO");
  EXPECT_EQ(terminal.CellAt(10, 9).text, "\u2554");
}

// On a slow line frames wait for the line while keys come in: every key
// still counts, in order, and the last frame shows them all.
TEST(ConsoleEndToEnd, OnASlowLineEveryKeyCountsAndTheLastFrameIsShown) {
  PtyTerminal::Options options = DemoOptions();
  // On a serial line this is about 960 bytes a second at ten bits a byte, so some 29 bytes pass in
  // the 30 milliseconds between two keys.
  options.lineSpeed = 9600;
  PtyTerminal terminal(options);
  ASSERT_TRUE(DemoReady(terminal));
  for (const char* key : {"a", "b", "c", "d"}) {
    terminal.Send(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  EXPECT_TRUE(terminal.WaitForText(12, "97 98 99 100 "));
  terminal.Send("q");
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST(ConsoleEndToEnd, WithoutATerminalItSaysSoOnStandardErrorAndFails) {
  int out[2];
  int err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is the null device and both outputs are pipes, so none of the three is a
  // terminal. Separate pipes tell which stream the message went to.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(kDemo), nullptr};
  const int spawned = posix_spawn(&pid, kDemo, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ASSERT_EQ(spawned, 0);
  // A pipe reports its end only when all its write ends are closed. With this copy open, the read
  // from the empty output pipe would wait forever.
  close(out[1]);
  close(err[1]);
  int status = 0;
  // Waiting before reading works because the one-line message fits in the pipe's buffer, and the
  // exit closes the child's own write ends.
  waitpid(pid, &status, 0);
  char buffer[512];
  const ssize_t outBytes = read(out[0], buffer, sizeof buffer);
  // This read comes second because both share the buffer, which must hold the error text for the
  // comparison below.
  const ssize_t errBytes = read(err[0], buffer, sizeof buffer);
  EXPECT_EQ(outBytes, 0);
  ASSERT_GT(errBytes, 0);
  const std::string message(buffer, static_cast<std::size_t>(errBytes));
  EXPECT_EQ(message, "console_demo: standard input and output must be a terminal\n");
  // The exit code has a meaning only if the program ended by itself and not by a signal.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  close(out[0]);
  close(err[0]);
}

}  // namespace
}  // namespace e2e
