/*
 * Starts the installed launcher as a reader would and checks the disk directory it makes: links to
 * the installed programs and documents, with the reader's settings beside them. The interactive
 * tests use a pseudo-terminal and wait for the setup question or the menu before sending keys; the
 * tests of options, failures and --window run the launcher without one. Each test has an install
 * and a scratch directory of its own, so none depends on another, but within some tests later
 * starts build on what earlier ones left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "menu/CollectionDocuments.h"
#include "tests/install/InstalledDisk.h"

namespace install_tests {
namespace {

namespace fs = std::filesystem;
using e2e::MenuShown;
using e2e::PtyTerminal;

constexpr const char* kProgramNames[] = {"shelf", "Sela", "Ombrela"};

// The question shows only while the reader has no settings yet, so it marks a first start, as the
// menu without a key sent marks a later one.
bool QuestionShown(PtyTerminal& terminal) {
  return terminal.WaitForText(16, "Do you have a color screen? [ ]");
}

// A line of the document's first page with some words on it, as the pager
// shows it: what the reader must see when the collection is there.
std::string FirstWordsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(' ');
    // More than 8 characters must remain after the indent: 5 spaces and 12 letters give 17 - 5 =
    // 12, so those 12 are returned. At most 40 characters are kept, which leaves out the end of a
    // long line.
    if (start != std::string::npos && line.size() - start > 8) return line.substr(start, 40);
  }
  return {};
}

bool PageShows(PtyTerminal& terminal, const std::string& words) {
  return terminal.WaitFor([&] {
    for (int row = 2; row <= 24; ++row) {
      if (terminal.RowText(row).find(words) != std::string::npos) return true;
    }
    return false;
  });
}

// Every settings file under `root`, wherever it was written.
std::vector<fs::path> SettingsFilesUnder(const std::string& root) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename() == "Lyrix.INI") found.push_back(entry.path());
  }
  return found;
}

// In the tests this class's name hides the fixture's Launcher() method, so a test that needs the
// path has to write InstalledDisk::Launcher().
class Launcher : public InstalledDisk {};

TEST_F(Launcher, AFirstStartFromAnywhereSetsUpPagesAndRunsTheViewerWithSettingsInTheReadersDirectory) {
  const std::string home = Home("reader");
  PtyTerminal terminal(LauncherOptions({{"HOME", home}}));
  ASSERT_TRUE(QuestionShown(terminal));
  terminal.Send("n");
  ASSERT_TRUE(MenuShown(terminal));

  terminal.Send("1");
  ASSERT_TRUE(terminal.WaitForText(24, "F1 - HELP"));
  EXPECT_TRUE(PageShows(terminal, FirstWordsOf(prefix + "/share/orvel-poetry/Aldoria.doc")));
  terminal.Send("\x1b");
  ASSERT_TRUE(MenuShown(terminal));

  terminal.Send("6");
  ASSERT_TRUE(terminal.WaitForText(23, "SELANTARA"));
  ASSERT_TRUE(e2e::PageThroughTheViewer(terminal));
  ASSERT_TRUE(MenuShown(terminal));
  ASSERT_TRUE(ConfirmExit(terminal));
  EXPECT_EQ(terminal.WaitForExit(), 0);

  const std::string disk = ReaderDisk(home);
  std::ifstream settings(disk + "/Lyrix.INI", std::ios::binary);
  // Read only after the exit, and in binary, so the carriage returns are compared too. The first
  // line is the answer to the colour question.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(settings), {}), "N\r\n0\r\n15\r\n");
  // The whole list is compared, so a second settings file in the install, or in the directory the
  // launcher was started from, fails the test.
  EXPECT_EQ(SettingsFilesUnder(scratch.Path()), std::vector<fs::path>{disk + "/Lyrix.INI"});
  for (const char* name : kProgramNames) {
    EXPECT_EQ(fs::read_symlink(disk + "/" + name), prefix + "/libexec/orvel-poetry/" + name);
  }
  for (const std::string_view name : menu::kCollectionDocuments) {
    EXPECT_EQ(fs::read_symlink(fs::path(disk) / name), fs::path(prefix) / "share/orvel-poetry" / name);
  }
}

TEST_F(Launcher, ASecondStartSkipsTheSetupAndAnotherReaderHasSettingsOfTheirOwn) {
  const std::string first = Home("first reader");
  const std::string second = Home("second reader");
  {
    PtyTerminal terminal(LauncherOptions({{"HOME", first}}));
    ASSERT_TRUE(QuestionShown(terminal));
    terminal.Send("n");
    ASSERT_TRUE(MenuShown(terminal));
    ASSERT_TRUE(ConfirmExit(terminal));
    EXPECT_EQ(terminal.WaitForExit(), 0);
  }
  {
    // No key is sent: the menu can only show when the setup did not run.
    PtyTerminal terminal(LauncherOptions({{"HOME", first}}));
    ASSERT_TRUE(MenuShown(terminal));
    ASSERT_TRUE(ConfirmExit(terminal));
    EXPECT_EQ(terminal.WaitForExit(), 0);
  }
  {
    PtyTerminal terminal(LauncherOptions({{"HOME", second}}));
    ASSERT_TRUE(QuestionShown(terminal));
    terminal.Send("y");
    ASSERT_TRUE(terminal.WaitForText(20, "Have a great time."));
    terminal.Send("\x1bOP\r");  // F1 steps the print colour once, Enter keeps it
    ASSERT_TRUE(MenuShown(terminal));
    ASSERT_TRUE(ConfirmExit(terminal));
    EXPECT_EQ(terminal.WaitForExit(), 0);
  }
  // Both files are read after all three runs, so the first reader's must still hold N once the
  // second has answered y.
  std::ifstream firstSettings(ReaderDisk(first) + "/Lyrix.INI", std::ios::binary);
  std::ifstream secondSettings(ReaderDisk(second) + "/Lyrix.INI", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(firstSettings), {}), "N\r\n0\r\n15\r\n");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secondSettings), {}).substr(0, 3), "Y\r\n");
}

TEST_F(Launcher, TheReadersDirectoryFollowsTheXdgRules) {
  const std::string home = Home("reader");
  const std::string dataHome = scratch.PathOf("data home");
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    std::string disk;
  };
  const Case cases[] = {
      {"no XDG_DATA_HOME", {{"HOME", home}}, ReaderDisk(home)},
      {"an absolute XDG_DATA_HOME", {{"HOME", home}, {"XDG_DATA_HOME", dataHome}}, dataHome + "/orvel-poetry"},
      {"a relative XDG_DATA_HOME, ignored", {{"HOME", home}, {"XDG_DATA_HOME", "data"}}, ReaderDisk(home)},
      {"no HOME but XDG_DATA_HOME", {{"XDG_DATA_HOME", dataHome}}, dataHome + "/orvel-poetry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share two directories, the first with the third and the second with the fourth.
    // Without the removal, a link left by an earlier case would pass for one this case made.
    fs::remove_all(c.disk);
    PtyTerminal terminal(LauncherOptions(c.environment));
    ASSERT_TRUE(QuestionShown(terminal));
    EXPECT_TRUE(fs::is_symlink(c.disk + "/shelf"));
  }
  // A relative path taken at its word would be made in the directory the launcher starts from.
  EXPECT_FALSE(fs::exists(elsewhere + "/data"));
}

TEST_F(Launcher, LinksOfAMovedInstallAreMendedAndTheReadersOwnFilesLeftAlone) {
  const std::string home = Home("reader");
  const std::string disk = ReaderDisk(home);
  {
    PtyTerminal terminal(LauncherOptions({{"HOME", home}}));
    ASSERT_TRUE(QuestionShown(terminal));
    terminal.Send("n");
    // The settings must be on disk once the menu shows: this run is not led through the exit, and
    // the start below relies on them.
    ASSERT_TRUE(MenuShown(terminal));
  }
  const std::string moved = scratch.PathOf("moved poetry");
  // The links hold absolute paths under the old prefix, so the rename leaves them all dangling.
  fs::rename(prefix, moved);
  fs::remove(disk + "/Vanto.doc");
  // This link already points into the moved install, but to no file, so checking the directory of
  // the target alone would not find it broken.
  fs::create_symlink(moved + "/share/orvel-poetry/no such file", disk + "/Vanto.doc");
  // A plain file and a directory are put where links were. Neither is the launcher's, so it must
  // put no link in their place.
  fs::remove(disk + "/Norvak.doc");
  std::ofstream(disk + "/Norvak.doc") << "the reader's own notes\n";
  fs::remove(disk + "/Ombrela");
  fs::create_directory(disk + "/Ombrela");

  PtyTerminal terminal(LauncherOptions({{"HOME", home}}, moved + "/bin/orvel-poetry"));
  ASSERT_TRUE(MenuShown(terminal));  // the settings were kept
  terminal.Send("4");
  ASSERT_TRUE(terminal.WaitForText(24, "F1 - HELP"));
  EXPECT_TRUE(PageShows(terminal, FirstWordsOf(moved + "/share/orvel-poetry/Vanto.doc")));

  for (const char* name : {"shelf", "Sela"}) {
    EXPECT_EQ(fs::read_symlink(disk + "/" + name), moved + "/libexec/orvel-poetry/" + name);
  }
  for (const char* name : {"Aldoria.doc", "Lumeris1.doc", "Lumeris2.doc", "Vanto.doc"}) {
    EXPECT_EQ(fs::read_symlink(disk + "/" + name), moved + "/share/orvel-poetry/" + name);
  }
  std::ifstream notes(disk + "/Norvak.doc");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "the reader's own notes\n");
  // symlink_status does not follow links, so a link to some directory would fail here.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(disk + "/Ombrela")));
}

TEST_F(Launcher, ADiskDirectoryThatCannotBeMadeGivesOneLineAndExitCodeOne) {
  // A file in the middle of the path stops even root, whom missing permissions would not, so these
  // cases hold whoever runs the tests.
  scratch.Write("a file", "not a directory\n");
  const std::string missingHome = scratch.PathOf("nonexistent") + "/x";
  const struct {
    const char* what;
    std::map<std::string, std::string> environment;
  } cases[] = {
      {"HOME is a file", {{"HOME", scratch.PathOf("a file")}}},
      {"HOME lies under a file", {{"HOME", scratch.PathOf("a file") + "/home"}}},
      {"HOME does not exist", {{"HOME", missingHome}}},
      {"XDG_DATA_HOME is a file", {{"HOME", Home("reader")}, {"XDG_DATA_HOME", scratch.PathOf("a file")}}},
      {"no HOME and no XDG_DATA_HOME", {}},
      {"no HOME and a relative XDG_DATA_HOME", {{"XDG_DATA_HOME", "data"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult result = RunLauncher({}, c.environment);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("orvel-poetry: ", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  EXPECT_FALSE(fs::exists(scratch.PathOf("nonexistent")));  // a missing home is not made
}

TEST_F(Launcher, AnswersHelpAndVersionAndRefusesUnknownOptions) {
  const std::string home = Home("reader");
  const struct {
    const char* option;
    int exitCode;
    std::string outStart;
    long errLines;
  } cases[] = {
      {"--help", 0, "Usage: orvel-poetry [--window | --help | --version]\n", 0},
      {"-h", 0, "Usage: orvel-poetry [--window | --help | --version]\n", 0},
      {"--version", 0, "orvel-poetry " PROJECT_VERSION "\n", 0},
      {"--colour", 2, "", 1},
      {"poems", 2, "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const CommandResult result = RunLauncher({c.option}, {{"HOME", home}});
    EXPECT_EQ(result.exitCode, c.exitCode);
    // Only the start is compared, so the help may go on after its usage line. For the refused
    // options outStart is empty and matches anything, which is why their output is checked
    // separately below.
    EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart);
    if (c.exitCode != 0) {
      EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.errLines) << result.err;
  }
  EXPECT_FALSE(fs::exists(home + "/.local"));  // options alone make nothing
}

// The desktop entry's way in: --window opens a terminal for the launcher.
// The terminals here are stand-ins that write down how they were started.
TEST_F(Launcher, WithWindowItOpensXtermAtThePcsSizeOrElseTheDesktopsTerminal) {
  const std::string home = Home("reader");
  const std::string self = fs::canonical(InstalledDisk::Launcher()).string();
  const struct {
    const char* what;
    std::vector<std::string> terminals;  // the ones on PATH
    int exitCode;
    std::string started;  // the terminal's name and arguments, a line each
  } cases[] = {
      {"xterm and the desktop's terminal", {"xterm", "x-terminal-emulator"}, 0,
       "xterm\n-geometry\n80x25\n-title\nOrvel Poetry\n-e\n" + self + "\n"},
      {"only the desktop's terminal", {"x-terminal-emulator"}, 0, "x-terminal-emulator\n-e\n" + self + "\n"},
      {"no terminal", {}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testing_support::TempDirectory bin;
    // The launcher's PATH is this one directory, so a terminal installed on the machine is not
    // found there and each case decides what is. readlink has to be linked in, as the usual
    // directories are gone.
    fs::create_symlink(fs::exists("/usr/bin/readlink") ? "/usr/bin/readlink" : "/bin/readlink", bin.PathOf("readlink"));
    const std::string record = bin.PathOf("started");
    for (const std::string& terminal : c.terminals) {
      // Writes the script's bare name and then each argument on its own line. "Orvel Poetry" on
      // one line therefore shows that the title came as one argument.
      bin.Write(terminal, "#!/bin/sh\nprintf '%s\\n' \"${0##*/}\" \"$@\" > '" + record + "'\n");
      fs::permissions(bin.PathOf(terminal), fs::perms::owner_all);
    }
    const CommandResult result = RunLauncher({"--window"}, {{"HOME", home}, {"PATH", bin.Path()}});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.out, "");
    if (c.exitCode == 0) {
      // The record is read as soon as the launcher has returned, so the launcher must stay until
      // the terminal it started is done.
      std::ifstream in(record);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.started);
    } else {
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
  }
  EXPECT_FALSE(fs::exists(home + "/.local"));  // the launcher in the window makes the disk directory
}

}  // namespace
}  // namespace install_tests
