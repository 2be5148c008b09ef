/*
 * Pages a document from a temporary directory and checks the frames presented: where lines and
 * pages end, which keys page, open the key bar or stop, what a missing document shows, and what
 * reaches the terminal. A test writes the file and queues its keys, then Page runs PageDocument
 * until it either waits with no keys left or returns. A wait leaves the pager's windows open, so
 * tests that loop over cases close them before the next one. Each call of Page starts again at the
 * top of the document.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "console/terminal/Renderer.h"
#include "tests/support/MenuFixture.h"
#include "tests/support/TempDirectory.h"
#include "tests/support/ChildProcess.h"

namespace menu {
namespace {

using testing_support::RowText;

// A document of `count` lines "line 1", "line 2", ... with CR LF ends.
std::string NumberedLines(int count, std::string_view end = "\r\n") {
  std::string text;
  for (int n = 1; n <= count; ++n) text += "line " + std::to_string(n) + std::string(end);
  return text;
}

// The name set in the constructor is the one WriteDocument writes to, so PageDocument finds that
// file, or finds nothing if a test writes none.
class Pager : public testing_support::MenuFixture {
 protected:
  Pager() { shelf.State().documentName = "Aldoria.doc"; }

  void WriteDocument(std::string_view bytes) { directory.Write("Aldoria.doc", bytes); }
  // Pages the document with the keys typed; true while it still waits.
  bool Page() {
    // False means that PageDocument returned, that is, paging ended before the keys ran out.
    return RunUntilWait([&] { shelf.PageDocument(); });
  }
  // Row `row` of the reading window's inside as presented, 77 columns.
  std::string PageRow(int row) const { return RowText(Shown(), row + 1, 2, 78); }
  // Fills up to the 77 columns that PageRow returns, screen columns 2 to 78. A longer text would
  // be cut without notice, so expected rows must not exceed that.
  static std::string Padded(std::string text) {
    text.resize(77, ' ');
    return text;
  }

};

TEST_F(Pager, ShowsTheFirstPageWithTheHintAndTheCursorOnItsLastRow) {
  WriteDocument(NumberedLines(3));
  EXPECT_TRUE(Page());
  EXPECT_EQ(PageRow(1), Padded("line 1"));
  EXPECT_EQ(PageRow(3), Padded("line 3"));
  EXPECT_EQ(PageRow(4), Padded(""));
  // The hint starts after 29 columns of the inside, at screen column 31.
  EXPECT_EQ(PageRow(23), Padded(std::string(29, ' ') + "F1 - HELP"));
  EXPECT_EQ(device.presentedCursorX, 2);
  // The frame takes rows 1 and 25, so inside row 23, the last one, is screen row 24.
  EXPECT_EQ(device.presentedCursorY, 24);
  EXPECT_EQ(Shown().Character(1, 1), 201);   // the reading window's frame
  EXPECT_EQ(Shown().Character(79, 25), 188);
  EXPECT_EQ(Shown().Attribute(79, 25), 0x0F);
  EXPECT_EQ(Shown().Attribute(2, 2), 0x0F);  // white on black before any settings
}

// The first page of a document in light cyan on black: its fourth line cut at 76
// characters, the hint over its 23rd.
const testing_support::PictureFile kFirstPage = testing_support::LoadPicture("pager-first-page");

TEST_F(Pager, ShowsTheFirstPageCellForCell) {
  std::string document;
  for (int n = 1; n <= 30; ++n) {
    if (n == 4) {
      // Exactly 76 characters fit, so none of "cut off" may appear.
      document += std::string(76, '=') + "cut off\r\n";
    } else if (n == 23) {
      // Long enough to show on both sides of the hint, which covers its characters 30 to 38.
      document += "the twenty-third line runs on under the hint\r\n";
    } else {
      document += "line " + std::to_string(n) + "\r\n";
    }
  }
  WriteDocument(document);
  // The 0 is the background, black, and the 11 the print colour, light cyan.
  shelf.Settings() = {'Y', 0, 11};
  ASSERT_TRUE(Page());
  EXPECT_TRUE(ShowsPicture(kFirstPage));
}

TEST_F(Pager, PagesAreTwentyThreeLinesAndTheTextEndIsBlank) {
  struct Case {
    const char* name;
    std::string document;
    int spaces;                          // SPACE presses before looking
    std::vector<std::string> expected;   // rows 1, 2, 22 and 23 of that page
  };
  const std::string longLine = std::string(76, 'a') + "REST";
  const Case cases[] = {
      {"fewer than 23, next page blank", NumberedLines(3), 1, {"", "", "", ""}},
      {"exactly 23 fill the first page", NumberedLines(23), 0,
       {"line 1", "line 2", "line 22", "line 23" + std::string(22, ' ') + "F1 - HELP"}},
      {"exactly 23, then blank", NumberedLines(23), 1, {"", "", "", ""}},
      {"the second page shows its 23rd line whole", NumberedLines(50), 1,
       {"line 24", "line 25", "line 45", "line 46"}},
      {"the third page", NumberedLines(50), 2, {"line 47", "line 48", "", ""}},
      {"a line over 76 characters shows its first 76", longLine + "\r\nnext\r\n", 0,
       {std::string(76, 'a'), "next", "", std::string(29, ' ') + "F1 - HELP"}},
      {"CR alone ends a line", "one\rtwo\r\rfour", 0, {"one", "two", "", std::string(29, ' ') + "F1 - HELP"}},
      {"an LF after CR LF starts a line of its own", "a\r\n\nb\r\n", 0, {"a", "\n", "", std::string(29, ' ') + "F1 - HELP"}},
      {"character 26 ends the text", "one\r\ntwo\x1athree\r\nfour\r\n", 0,
       {"one", "two", "", std::string(29, ' ') + "F1 - HELP"}},
      {"nothing after character 26, ever", NumberedLines(30).insert(40, "\x1a"), 1, {"", "", "", ""}},
      {"an empty document", "", 0, {"", "", "", std::string(29, ' ') + "F1 - HELP"}},
  };
  for (const Case& c : cases) {
    WriteDocument(c.document);
    // The presses are queued before paging starts; the first page is still drawn first, and each
    // SPACE then moves on by one.
    for (int i = 0; i < c.spaces; ++i) device.Type(" ");
    ASSERT_TRUE(Page()) << c.name;
    const int rows[] = {1, 2, 22, 23};
    for (int i = 0; i < 4; ++i) {
      std::string expected = c.expected[static_cast<std::size_t>(i)];
      if (expected == "\n") expected = "";  // the LF moved the cursor down and drew nothing
      EXPECT_EQ(PageRow(rows[i]), Padded(expected)) << c.name << ", row " << rows[i];
    }
    while (shelf.Windows().WindowCount() > 0) shelf.Windows().CloseWindow();
  }
}

TEST_F(Pager, AFileOfLfLinesIsOneLongLineWhoseLfsTheConsoleActsOn) {
  WriteDocument(NumberedLines(40, "\n"));
  ASSERT_TRUE(Page());
  // The first 76 characters, "line 1\nline 2\n...", each LF one row down.
  EXPECT_EQ(PageRow(1), Padded("line 1"));
  EXPECT_EQ(PageRow(2), Padded("      line 2"));
  EXPECT_EQ(PageRow(3), Padded("            line 3"));
  // The rest of the file was skipped: the next page is blank.
  device.Type(" ");
  // This run begins with the first page again, and the queued SPACE takes it to the second.
  ASSERT_TRUE(Page());
  EXPECT_EQ(PageRow(1), Padded(""));
}

// Keys are compared by code, as in the main menu: F1 ends in 59, which is the semicolon, and Alt+D
// in 32, which is the space. The document is written once, since every case opens it anew.
TEST_F(Pager, TheKeyBarAndItsKeys) {
  WriteDocument(NumberedLines(50));
  const std::string bar = "F1 - HELP         ESC - Escape          SPACEBAR - Next Page";
  struct Case {
    const char* name;
    std::function<void(testing_support::ScriptedDevice&)> keys;
    // The reading window alone counts 1, with the key bar 2. F1 on the open bar must leave 2, so
    // bars do not pile up.
    int windows;      // open while waiting afterwards; 0: paging ended
    std::string row1;  // the page's first row then
  };
  const Case cases[] = {
      {"F1 opens the key bar", [](auto& d) { d.TypeExtended(59); }, 2, "line 1"},
      {"the semicolon opens it too", [](auto& d) { d.Type(";"); }, 2, "line 1"},
      {"F1 on the bar opens it again", [](auto& d) { d.TypeExtended(59); d.TypeExtended(59); }, 2, "line 1"},
      {"Esc on the bar ends paging", [](auto& d) { d.TypeExtended(59); d.Type("\x1b"); }, 0, ""},
      {"SPACE on the bar pages", [](auto& d) { d.TypeExtended(59); d.Type(" "); }, 1, "line 24"},
      {"another key closes the bar", [](auto& d) { d.TypeExtended(59); d.Type("x"); }, 1, "line 1"},
      {"Alt+D pages as SPACE", [](auto& d) { d.TypeExtended(32); }, 1, "line 24"},
      {"other keys wait", [](auto& d) { d.Type("xq\r"); d.TypeExtended(80); d.TypeExtended(81); }, 1, "line 1"},
      {"Esc ends paging", [](auto& d) { d.Type(" \x1b"); }, 0, ""},
  };
  for (const Case& c : cases) {
    c.keys(device);
    const bool waiting = Page();
    EXPECT_EQ(waiting, c.windows != 0) << c.name;
    EXPECT_EQ(shelf.Windows().WindowCount(), c.windows) << c.name;
    if (c.windows == 2) {
      EXPECT_EQ(RowText(Shown(), 24, 10, 69), bar) << c.name;
      // The upper left corner of the bar's frame, one row above its text. Without the bar this
      // cell belongs to row 22 of the page.
      EXPECT_EQ(Shown().Character(5, 23), 201) << c.name;
    }
    if (c.windows >= 1) {
      EXPECT_EQ(PageRow(1), Padded(c.row1)) << c.name;
    }
    if (c.windows == 1) {
      EXPECT_NE(Shown().Character(5, 23), 201) << c.name;  // the bar is gone
    }
    while (shelf.Windows().WindowCount() > 0) shelf.Windows().CloseWindow();
  }
}

TEST_F(Pager, EscapeRestoresTheScreenAndClosesTheDocument) {
  WriteDocument(NumberedLines(5));
  DrawMenu();
  while (shelf.Windows().WindowCount() > 0) shelf.Windows().CloseWindow();
  // A copy and not a reference, because paging draws into the live buffer that it is compared with
  // afterwards.
  const console::ScreenBuffer before = console.Screen();
  // Five lines fit on one page, so the two SPACEs go past the end of the text; Escape must restore
  // the screen from there too.
  device.Type("  \x1b");
  EXPECT_FALSE(Page());
  EXPECT_EQ(console.Screen(), before);
  EXPECT_EQ(shelf.Windows().WindowCount(), 0);
  // Paging again opens it afresh from its first line.
  ASSERT_TRUE(Page());
  EXPECT_EQ(PageRow(1), Padded("line 1"));
}

TEST_F(Pager, ColumnEightyIsNeverWritten) {
  WriteDocument(std::string(200, 'x') + "\r\n");
  // Marks the column beforehand, so that even a blank written there would show. The line of 200
  // characters is long enough to reach it if it were not cut.
  for (int y = 1; y <= 25; ++y) console.Screen().SetCell(80, y, '@', 0x1E);
  ASSERT_TRUE(Page());
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(Shown().Character(80, y), '@') << y;
}

TEST_F(Pager, TheReadersColoursAreUsed) {
  WriteDocument("verse\r\n");
  shelf.Settings().printColour = 14;
  // 9 is 1001 in binary and a background keeps the lower three bits, 001. With 14, which is E, as
  // print colour the attribute becomes 0x1E.
  shelf.Settings().backgroundColour = 9;  // shows as 1, blue
  ASSERT_TRUE(Page());
  EXPECT_EQ(Shown().Attribute(2, 2), 0x1E);
  // No text reaches this cell: the colours must fill the empty part of the window as well.
  EXPECT_EQ(Shown().Attribute(40, 12), 0x1E);
  EXPECT_EQ(Shown().Attribute(1, 1), 0x0F);  // the frame stays white on black
}

// None of these may be opened and paged. The FIFO has no writer, so an ordinary blocking open for
// reading would hang the test instead of failing it.
TEST_F(Pager, WhatCannotBeReadAsADocumentIsReportedAsMissing) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"no such file", [] {}},
      {"a directory", [this] { std::filesystem::create_directory(directory.PathOf("Aldoria.doc")); }},
      {"a FIFO", [this] { ASSERT_EQ(mkfifo(directory.PathOf("Aldoria.doc").c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    // Removes what the previous case made, since a directory or FIFO cannot be created under a
    // name already in use.
    std::filesystem::remove_all(directory.PathOf("Aldoria.doc"));
    c.prepare();
    ASSERT_TRUE(Page()) << c.name;
    // The reading window and the message over it.
    EXPECT_EQ(shelf.Windows().WindowCount(), 2) << c.name;
    EXPECT_EQ(RowText(Shown(), 11, 15, 64), "This poetry collection is NOT present on this disk") << c.name;
    EXPECT_EQ(Shown().Character(10, 10), 201) << c.name;
    while (shelf.Windows().WindowCount() > 0) shelf.Windows().CloseWindow();
    // The obstacle is still in place, so this run meets the message again; the key dismisses it
    // and paging ends.
    device.Type("x");
    EXPECT_FALSE(Page()) << c.name;
    EXPECT_EQ(shelf.Windows().WindowCount(), 0) << c.name;
    while (shelf.Windows().WindowCount() > 0) shelf.Windows().CloseWindow();
  }
}

TEST_F(Pager, AFileWithoutReadPermissionIsMissing) {
  WriteDocument("secret\r\n");
  // Root may read a file whatever its mode, so the paging below has to run as an unprivileged user
  // for this to count.
  chmod(directory.PathOf("Aldoria.doc").c_str(), 0);
  // Others may pass through the directory but not list it, so the file can be reached by name and
  // its own mode is what stops the read.
  chmod(directory.Path().c_str(), 0711);
  const bool passed = testing_support::RunUnprivileged([&] {
    ASSERT_TRUE(Page());
    EXPECT_EQ(RowText(Shown(), 11, 15, 64), "This poetry collection is NOT present on this disk");
  });
  EXPECT_TRUE(passed) << "as an unprivileged user";
}

// No document is written, so the message appears. The key arrives as 0 and 80: the 0 dismisses the
// message and the 80 stays queued.
TEST_F(Pager, AnExtendedKeyDismissingTheMessageLeavesItsSecondCode) {
  device.TypeExtended(80);
  EXPECT_FALSE(Page());
  EXPECT_EQ(console.GetKey(), 80);  // the main menu's key loop gets it
}

TEST_F(Pager, NoDocumentBytesReachTheTerminalRaw) {
  std::string document;
  for (int c = 0; c < 256; ++c) {
    // 13 would end the line and 26 the whole text, hiding the bytes after it.
    if (c != 13 && c != 26 && c != 7) document += static_cast<char>(c);
    // Breaks after bytes 63, 127, 191 and 255 keep every line below the 76 characters shown, so no
    // byte is cut off.
    if (c % 64 == 63) document += "\r\n";
  }
  // Sequences a terminal would obey: set the title, clear, leave the alternate screen, change
  // colour, and a status request begun with the single byte 0x9b. The literal is split before "5n"
  // because 5 is a hex digit and would otherwise join the \x9b escape.
  document += "\x1b]0;stolen title\x1b\\\x1b[2J\x1b[?1049l\x1b[31m\x9b" "5n\r\n";
  WriteDocument(document);
  ASSERT_TRUE(Page());
  console::Renderer renderer(console::ColourDepth::kTrueColour);
  std::string out;
  renderer.Render(Shown(), 2, 24, out);
  // Every escape is one of the renderer's own: a reverse index, or CSI,
  // digits and semicolons, then a move, an erase, a repeat or an SGR; no
  // other control character but CR, LF and BS, and no C1 control encoded
  // as UTF-8.
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Unsigned, because bytes from 0x80 up would be negative where char is signed and pass for
    // control characters below.
    const auto byte = static_cast<unsigned char>(out[i]);
    if (byte == 0x1b) {
      ASSERT_LT(i + 1, out.size());
      if (out[i + 1] == 'M') {
        ++i;
        continue;
      }
      ASSERT_EQ(out[i + 1], '[') << i;
      // Skips the parameters to reach the final letter. A '?' is neither a parameter here nor in
      // the list of letters, so a private mode such as the document's ?1049l fails the check.
      std::size_t j = i + 2;
      while (j < out.size() && (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';')) ++j;
      ASSERT_LT(j, out.size());
      ASSERT_NE(std::string("mHGCDABdJKXb").find(out[j]), std::string::npos) << "at " << i;
      i = j;
    } else if (byte < 0x20 || byte == 0x7f) {
      ASSERT_TRUE(byte == '\r' || byte == '\n' || byte == '\b') << "control " << int(byte) << " at " << i;
    } else if (byte == 0xC2) {
      ASSERT_LT(i + 1, out.size());
      // UTF-8 writes U+0080 to U+009F as C2 80 to C2 9F, so a second byte from A0 up is past the
      // C1 controls; a raw 0x9b encoded this way would be C2 9B.
      ASSERT_GE(static_cast<unsigned char>(out[i + 1]), 0xA0) << "C1 control at " << i;
    }
  }
}

}  // namespace
}  // namespace menu
