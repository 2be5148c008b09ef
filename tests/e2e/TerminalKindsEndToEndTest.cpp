#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/EndToEnd.h"

namespace e2e {
namespace {

// A Latin-1 locale of our own, since a fresh machine has only C and C.UTF-8:
// compiled once into a scratch directory that LOCPATH points the programs to.
const std::string& Latin1LocaleDirectory() {
  // The statics are set up once, in this order, on the first call: the directory, then the locale
  // compiled into it, then the path. The directory lasts until the test program ends, so the path
  // stays valid for each terminal started with it.
  static const testing_support::TempDirectory directory;
  static const bool made = [] {
    const std::string command = "localedef -i en_US -f ISO-8859-1 '" + directory.PathOf("en_US.ISO-8859-1") +
                                "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }();
  // Empty when localedef failed, which the caller must check.
  static const std::string path = made ? directory.Path() : "";
  return path;
}

enum class CharacterSet { kUtf8, kAscii, kLatin1 };

struct Locale {
  const char* name;
  CharacterSet characters;
};

// True when every byte the program wrote is a character of that set (or a
// control code of the sequences).
bool OnlyCharactersOf(const std::string& bytes, CharacterSet set) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    // Plain ASCII belongs to all three sets, and the escape sequences pass here as well.
    if (byte < 0x80) continue;
    switch (set) {
      case CharacterSet::kAscii:
        return false;
      case CharacterSet::kLatin1:
        if (byte < 0xA0) return false;  // C1 controls, not characters
        break;
      case CharacterSet::kUtf8: {
        // The lead byte gives the length. 0x80 to 0xC1 cannot start a character: they are
        // continuation bytes or leads of overlong forms. The corner E2 95 94 has length 3, needs
        // two continuation bytes, and i then moves on by 2 before the loop adds its own 1. A
        // character cut off at the end of the output fails.
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
          if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length - 1;
        break;
      }
    }
  }
  return true;
}

class TerminalKinds : public ::testing::Test {
 protected:
  TerminalKinds() { disk.Write("Lyrix.INI", kWhiteOnBlackSettings); }
  PtyTerminal::Options Options(const std::map<std::string, std::string>& environment) const {
    PtyTerminal::Options options = ShelfOptions(disk);
    // Assigned, not merged: with an empty map the program finds no TERM at all, which one of the
    // cases below needs.
    options.environment = environment;
    return options;
  }
  TempDisk disk = TempDisk({"shelf"});
};

// The red bar on entry 2, in whatever palette the terminal has.
bool EntryTwoHighlighted(const PtyTerminal& terminal) {
  const Colour background = terminal.CellAt(27, 8).background;
  // Accepts 170, 0, 0 and a brighter 224, 0, 0 alike, but no grey or white, where green and blue
  // are not zero.
  return background.red > 100 && background.green == 0 && background.blue == 0;
}

TEST_F(TerminalKinds, EveryLocaleAndTerminalGetsOnlyItsOwnCharactersAndRealFrames) {
  std::vector<Locale> locales = {
      {"C.UTF-8", CharacterSet::kUtf8},
      {"C", CharacterSet::kAscii},
      {"xx_NOWHERE.UTF-9", CharacterSet::kAscii},  // unknown: the C locale's ASCII
  };
  // The Latin-1 locale is made from the system's locale sources, which a
  // machine may lack.
  const bool latin1 = !Latin1LocaleDirectory().empty();
  if (latin1) locales.push_back({"en_US.ISO-8859-1", CharacterSet::kLatin1});
  for (const Locale& locale : locales) {
    for (const char* term : {"xterm-256color", "xterm", "screen", "linux", "vt100"}) {
      SCOPED_TRACE(std::string(locale.name) + " on " + term);
      std::map<std::string, std::string> environment = {{"TERM", term}, {"LC_ALL", locale.name}};
      if (latin1) environment["LOCPATH"] = Latin1LocaleDirectory();
      PtyTerminal terminal(Options(environment));
      ASSERT_TRUE(MenuShown(terminal));
      // The frame is line drawing: double lines where the locale has them,
      // the terminal's own single lines otherwise.
      const bool doubleLines = locale.characters == CharacterSet::kUtf8;
      EXPECT_EQ(terminal.CellAt(1, 1).text, doubleLines ? "\u2554" : "\u250c");
      EXPECT_EQ(terminal.CellAt(2, 1).text, doubleLines ? "\u2550" : "\u2500");
      EXPECT_EQ(terminal.CellAt(1, 2).text, doubleLines ? "\u2551" : "\u2502");
      EXPECT_NE(terminal.RowText(2).find("MAIN MENU"), std::string::npos);
      ASSERT_TRUE(ConfirmExit(terminal));
      EXPECT_EQ(terminal.WaitForExit(), 0);
      EXPECT_TRUE(OnlyCharactersOf(terminal.Output(), locale.characters));
      EXPECT_EQ(terminal.ModesText(), FreshModes());
    }
  }
  if (!latin1) {
    GTEST_SKIP() << "the ISO-8859-1 locale was left out: localedef could not make en_US.ISO-8859-1 here "
                    "(its sources come with Debian's locales package)";
  }
}

TEST_F(TerminalKinds, ATerminalThatCannotShowTheScreenGetsOneLineAndExitCodeOne) {
  // A database entry that is not one.
  testing_support::TempDirectory terminfo;
  // The terminal database keeps each entry in a directory named after its first letter, so
  // "broken" is looked up as b/broken.
  std::filesystem::create_directories(terminfo.PathOf("b"));
  terminfo.Write("b/broken", "this is not a compiled terminal description");
  struct Case {
    std::map<std::string, std::string> environment;
    std::string message;
  };
  const Case cases[] = {
      {{{"TERM", "dumb"}}, "shelf: the terminal type 'dumb' cannot move the cursor"},
      {{{"TERM", "no-such-terminal"}}, "shelf: the terminal type 'no-such-terminal' is not in the terminal database"},
      {{}, "shelf: TERM is not set, so the terminal's kind is unknown"},
      {{{"TERM", "broken"}, {"TERMINFO", terminfo.Path()}},
       "shelf: the terminal type 'broken' is not in the terminal database"},
  };
  // The expected line ends in "\r\n" because the terminal's line handling, still in its normal
  // mode, adds the carriage return to the program's newline.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    PtyTerminal terminal(Options(c.environment));
    EXPECT_EQ(terminal.WaitForExit(), 1);
    // Nothing but the line: no mode, no colour, no cursor move.
    EXPECT_EQ(terminal.Output(), c.message + "\r\n");
    EXPECT_EQ(terminal.ModesText(), FreshModes());
  }
}

TEST_F(TerminalKinds, AnEightyByTwentyFourWindowIsAskedToGrowAndKeysWaitBehindTheNotice) {
  PtyTerminal::Options options = ShelfOptions(disk);
  options.rows = 24;
  PtyTerminal terminal(options);
  ASSERT_TRUE(terminal.WaitForText(3, "now 80 x 24."));
  // The sequence that asks a terminal for a new size, rows before columns: 25 by 80.
  EXPECT_NE(terminal.Output().find("\x1b[8;25;80t"), std::string::npos);
  EXPECT_TRUE(terminal.WaitForText(2, "Needs 80 x 25,"));
  terminal.Send("1");  // would open a document the reader cannot see
  // Gives the program time to read the key while the notice is still up; if the resize came at
  // once, the key might reach the menu instead.
  terminal.Settle(200);
  terminal.Resize(80, 25);
  ASSERT_TRUE(MenuShown(terminal));
  // A key that had been kept for later would act about now and replace the menu.
  terminal.Settle(200);
  EXPECT_NE(terminal.RowText(2).find("MAIN MENU"), std::string::npos) << "the key acted behind the notice";
  ASSERT_TRUE(ConfirmExit(terminal));
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_NE(terminal.Output().find("\x1b[8;24;80t"), std::string::npos) << "the old size is asked back";
}

TEST_F(TerminalKinds, ASizeTheReaderChoseIsKeptAtTheEnd) {
  PtyTerminal::Options options = ShelfOptions(disk);
  options.rows = 24;
  PtyTerminal terminal(options);
  ASSERT_TRUE(terminal.WaitForText(3, "now 80 x 24."));
  terminal.Resize(100, 30);  // the screen two rows down
  // With 30 rows the 25 of the screen start (30 - 25) / 2 = 2 rows down, so the helpers look that
  // much lower.
  ASSERT_TRUE(MenuShown(terminal, 2));
  ASSERT_TRUE(ConfirmExit(terminal, 2));
  EXPECT_EQ(terminal.WaitForExit(), 0);
  // The window was 24 rows high at the start, but the reader has since picked another size, so the
  // old one must not be asked for.
  EXPECT_EQ(terminal.Output().find("\x1b[8;24;80t"), std::string::npos);
}

TEST(TerminalKindsBreak, TheBreakKeyReachesNoParent) {
  TempDisk disk{{"shelf", "Sela", "Ombrela"}};
  disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
  // A parent shell that counts the interrupts it receives.
  disk.WriteScript("parent", "#!/bin/sh\nn=0\ntrap 'n=$((n+1))' INT\n./shelf\necho \"$n\" > interrupts\n");
  PtyTerminal::Options options = ShelfOptions(disk);
  // The script takes the program's place as the command, and it starts shelf as its child.
  options.command = {disk.PathOf("parent")};
  PtyTerminal terminal(options);
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("6");
  ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
  terminal.Send("\x03");
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("7");
  ASSERT_TRUE(terminal.WaitForText(1, "OMBRELA - an EGA experiment"));
  terminal.Send("\x03");
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("\x03");
  // This is the script's exit code, that of its last echo, and not the menu's own 255 after a
  // break.
  EXPECT_EQ(terminal.WaitForExit(), 0);
  EXPECT_EQ(disk.Read("interrupts"), "0\n");
}

TEST_F(TerminalKinds, EscDelayIsHonouredAndABadOneStillGivesAWorkingMenu) {
  // Empty, not a number, negative, zero, too large for 64 bits, and merely very long. With each of
  // them the arrow must still be read as one key.
  for (const char* delay : {"", "abc", "-5", "0", "99999999999999999999999", "100000"}) {
    SCOPED_TRACE(std::string("ESCDELAY=") + delay);
    PtyTerminal terminal(Options({{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}, {"ESCDELAY", delay}}));
    ASSERT_TRUE(MenuShown(terminal));
    terminal.Send("\x1b[B");
    EXPECT_TRUE(terminal.WaitFor([&] { return EntryTwoHighlighted(terminal); }));
    ASSERT_TRUE(ConfirmExit(terminal));
    EXPECT_EQ(terminal.WaitForExit(), 0);
  }
  // Over a slow link: the arrow's bytes 30 ms apart are still one key.
  PtyTerminal terminal(Options({{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}, {"ESCDELAY", "300"}}));
  ASSERT_TRUE(MenuShown(terminal));
  terminal.Send("\x1b");
  usleep(30000);
  terminal.Send("[B");
  EXPECT_TRUE(terminal.WaitFor([&] { return EntryTwoHighlighted(terminal); }));
  // Longer than the delay of 300 ms: had the Esc been taken as a key by itself, its question would
  // be on row 13 by now.
  terminal.Settle(400);
  EXPECT_EQ(terminal.RowText(13).find("Are you sure"), std::string::npos);
}

}  // namespace
}  // namespace e2e
