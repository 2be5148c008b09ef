/*
 * Runs the installed launcher as a reader would and checks the screen, the exit code and what is
 * left on disk. A test gives it an environment, usually a home directory in the scratch world, and
 * then watches a pseudo-terminal or collects plain output. With no settings in the reader's
 * directory the color question comes first; with settings the menu comes at once, so the first
 * screen tells which path was taken. Keys are sent after the screen they belong to has shown, and
 * the settings file and the links are compared after that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "menu/CollectionDocuments.h"
#include "tests/install/InstalledDisk.h"

namespace install_tests {
namespace {

namespace fs = std::filesystem;
using e2e::MenuShown;
using e2e::PtyTerminal;
using e2e::ScreenText;

// The same name serves for the link in the reader's directory and for the program under
// libexec/orvel-poetry, so ExpectLinksInto builds both paths from one string.
constexpr const char* kProgramNames[] = {"shelf", "Sela", "Ombrela"};

// The setup's question stands for a start that found no settings. Tests that expect settings to be
// found wait for MenuShown instead and send no key before it.
bool QuestionShown(PtyTerminal& terminal) {
  return terminal.WaitForText(16, "Do you have a color screen? [ ]");
}

// A line of the document's first page with some words on it, as the pager
// shows it: what the reader must see when the collection is there.
std::string FirstWordsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    // getline stops at the line feed and keeps a carriage return before it, which would end up in
    // the words of a short line and match no row of the screen.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(' ');
    // The line needs more than 8 characters after its indent, so that a very short one cannot
    // match by chance, and 40 at most are taken, half a screen row. An indent of 3 and 20 letters
    // gives the 20 letters; 8 letters alone are passed over.
    if (start != std::string::npos && line.size() - start > 8) return line.substr(start, 40);
  }
  return {};
}

bool PageShows(PtyTerminal& terminal, const std::string& words) {
  // Looks again until a row from 2 to 24 holds the words or WaitFor gives up. They may stand at
  // any column, because FirstWordsOf drops the line's indent.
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
  // The walk does not go down through links to directories, but it lists a link by its own name,
  // so a Lyrix.INI that is itself a link counts too.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.path().filename() == "Lyrix.INI") found.push_back(entry.path());
  }
  return found;
}

// Every link of a reader's directory points into the install at `root`.
void ExpectLinksInto(const std::string& disk, const std::string& root) {
  for (const char* name : kProgramNames) {
    // read_symlink gives the target as the link holds it, unresolved, so the link must name the
    // path through `root` itself. On something that is no link it throws, which fails the test as
    // well.
    EXPECT_EQ(fs::read_symlink(disk + "/" + name), root + "/libexec/orvel-poetry/" + name);
  }
  for (const std::string_view name : menu::kCollectionDocuments) {
    // A string_view does not join to a std::string with +, hence the path operators here.
    EXPECT_EQ(fs::read_symlink(fs::path(disk) / name), fs::path(root) / "share/orvel-poetry" / name);
  }
}

// Inside this class the name Launcher means the class and hides the base's method, so tests that
// want the launcher's path write InstalledDisk::Launcher().
class Launcher : public InstalledDisk {};

TEST_F(Launcher, AFirstStartFromAnywhereSetsUpPagesAndRunsTheViewerWithSettingsInTheReadersDirectory) {
  const std::string home = Home("reader");
  PtyTerminal terminal(LauncherOptions({{"HOME", home}}));
  ASSERT_TRUE(QuestionShown(terminal));
  // The answer n needs no further key: the menu follows, and the settings checked at the end read
  // N, 0 and 15.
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
  // The file is read below only after the program has ended, so a write made on the way out is
  // seen too.
  EXPECT_EQ(terminal.WaitForExit(), 0);

  const std::string disk = ReaderDisk(home);
  std::ifstream settings(disk + "/Lyrix.INI", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(settings), {}), "N\r\n0\r\n15\r\n");
  // The scratch directory holds the install, the home and the directory the launcher was started
  // from, so a settings file written into one of the others would make this list longer than one.
  EXPECT_EQ(SettingsFilesUnder(scratch.Path()), std::vector<fs::path>{disk + "/Lyrix.INI"});
  ExpectLinksInto(disk, prefix);
}

TEST_F(Launcher, ASecondStartSkipsTheSetupAndAnotherReaderHasSettingsOfTheirOwn) {
  const std::string first = Home("first reader");
  const std::string second = Home("second reader");
  {
    // Each session has a block of its own, so its terminal is gone before the next start reads the
    // directory.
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
  std::ifstream firstSettings(ReaderDisk(first) + "/Lyrix.INI", std::ios::binary);
  std::ifstream secondSettings(ReaderDisk(second) + "/Lyrix.INI", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(firstSettings), {}), "N\r\n0\r\n15\r\n");
  // This session also stepped a colour, so only the first line is compared: Y, carriage return and
  // line feed, three bytes.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secondSettings), {}).substr(0, 3), "Y\r\n");
}

TEST_F(Launcher, TheReadersDirectoryFollowsTheXdgRules) {
  const std::string home = Home("reader");
  const std::string stateHome = scratch.PathOf("state home");
  // `disk` is the directory the launcher must choose under `environment`, which is added to the
  // plain reader's environment and so may leave HOME out.
  struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    std::string disk;
  };
  const Case cases[] = {
      {"no XDG_STATE_HOME", {{"HOME", home}}, ReaderDisk(home)},
      {"an absolute XDG_STATE_HOME", {{"HOME", home}, {"XDG_STATE_HOME", stateHome}}, stateHome + "/orvel-poetry"},
      {"a relative XDG_STATE_HOME, ignored", {{"HOME", home}, {"XDG_STATE_HOME", "state"}}, ReaderDisk(home)},
      {"no HOME but XDG_STATE_HOME", {{"XDG_STATE_HOME", stateHome}}, stateHome + "/orvel-poetry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first and third cases share one directory, and the second and fourth another. Without
    // this, links left by the earlier case would pass the later one's check.
    fs::remove_all(c.disk);
    PtyTerminal terminal(LauncherOptions(c.environment));
    ASSERT_TRUE(QuestionShown(terminal));
    // No answer is sent in this test: the links must stand already while the question waits.
    EXPECT_TRUE(fs::is_symlink(c.disk + "/shelf"));
  }
  // The launcher starts in `elsewhere`, so a relative XDG_STATE_HOME of "state", had it been
  // followed, would have made this directory.
  EXPECT_FALSE(fs::exists(elsewhere + "/state"));
  // A base directory the launcher made is the reader's alone.
  EXPECT_EQ(fs::status(home + "/.local/state").permissions(), fs::perms::owner_all);
}

TEST_F(Launcher, LinksOfAMovedInstallAreMendedAndTheReadersOwnFilesLeftAlone) {
  const std::string home = Home("reader");
  const std::string disk = ReaderDisk(home);
  {
    PtyTerminal terminal(LauncherOptions({{"HOME", home}}));
    ASSERT_TRUE(QuestionShown(terminal));
    terminal.Send("n");
    ASSERT_TRUE(MenuShown(terminal));
  }
  const std::string moved = scratch.PathOf("moved poetry");
  // After the rename the links in the reader's directory still name the old prefix, where nothing
  // is left.
  fs::rename(prefix, moved);
  // A second kind of broken link: it points into the moved install already, but to a name that is
  // not there. Checking the link's folder alone would not notice it.
  fs::remove(disk + "/Vanto.doc");
  fs::create_symlink(moved + "/share/orvel-poetry/no such file", disk + "/Vanto.doc");
  // A plain file and then a directory take the place of two links. Both bear names the launcher
  // links, yet belong to the reader and must outlast the mending.
  fs::remove(disk + "/Norvak.doc");
  std::ofstream(disk + "/Norvak.doc") << "the reader's own notes\n";
  fs::remove(disk + "/Ombrela");
  fs::create_directory(disk + "/Ombrela");

  // The path is given because the default, Launcher(), still names the old prefix.
  PtyTerminal terminal(LauncherOptions({{"HOME", home}}, moved + "/bin/orvel-poetry"));
  ASSERT_TRUE(MenuShown(terminal));  // the settings were kept
  // Collection 4 is Vanto.doc, whose link was broken by hand, so its page shows that the mended
  // link can be read through.
  terminal.Send("4");
  ASSERT_TRUE(terminal.WaitForText(24, "F1 - HELP"));
  EXPECT_TRUE(PageShows(terminal, FirstWordsOf(moved + "/share/orvel-poetry/Vanto.doc")));

  // Ombrela is left out here, and Norvak.doc below, since the reader's own directory and file
  // stand in their places.
  for (const char* name : {"shelf", "Sela"}) {
    EXPECT_EQ(fs::read_symlink(disk + "/" + name), moved + "/libexec/orvel-poetry/" + name);
  }
  for (const char* name : {"Aldoria.doc", "Lumeris1.doc", "Lumeris2.doc", "Vanto.doc"}) {
    EXPECT_EQ(fs::read_symlink(disk + "/" + name), moved + "/share/orvel-poetry/" + name);
  }
  std::ifstream notes(disk + "/Norvak.doc");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "the reader's own notes\n");
  // symlink_status looks at the entry itself; plain is_directory would also accept a link to a
  // directory.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(disk + "/Ombrela")));
}

// What a reader's directory holds besides the links: its own files.
std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (!entry.is_symlink()) names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no promised order, so the names are sorted to let two lists be
  // compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Launcher, AnInstallInTheHomeStaysApartFromTheReadersDirectory) {
  // make install PREFIX=~/.local: the documents in ~/.local/share/orvel-poetry.
  const std::string home = Home("reader");
  const std::string local = home + "/.local";
  ASSERT_EQ(InstallTo(local).exitCode, 0);
  // With this prefix the install's documents lie at the very path EarlierReaderDisk gives, where
  // earlier versions kept the reader's directory. The launcher must not take the documents for a
  // reader's old files and move or remove them.
  const std::string documents = local + "/share/orvel-poetry";
  const std::vector<std::string> installed = FilesIn(documents);
  const std::string disk = ReaderDisk(home);
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start" : "after the reader removed their directory");
    {
      PtyTerminal terminal(LauncherOptions({{"HOME", home}}, local + "/bin/orvel-poetry"));
      ASSERT_TRUE(QuestionShown(terminal));
      terminal.Send("n");
      ASSERT_TRUE(MenuShown(terminal));
      terminal.Send("5");
      ASSERT_TRUE(terminal.WaitForText(24, "F1 - HELP"));
      EXPECT_TRUE(PageShows(terminal, FirstWordsOf(documents + "/Norvak.doc")));
    }
    ExpectLinksInto(disk, local);
    EXPECT_EQ(FilesIn(documents), installed);
    // FilesIn passes over links, so the comparison above would miss a Lyrix.INI that is a link.
    // This check sees one even when its target is gone.
    EXPECT_EQ(fs::symlink_status(documents + "/Lyrix.INI").type(), fs::file_type::not_found);
    // Removing the directory takes the settings with it, so the second round must ask the question
    // again and set up the links anew.
    fs::remove_all(disk);
  }
}

TEST_F(Launcher, AnEarlierVersionsSettingsMoveOnceAndNeverOverNewerOnes) {
  const std::string earlier = "N\r\n0\r\n15\r\n";
  const std::string newer = "Y\r\n1\r\n14\r\n";
  const struct {
    const char* what;
    bool newerSettings;  // the reader's directory has settings already
    bool ownFile;        // the earlier directory holds a file of the reader's
  } cases[] = {
      {"earlier settings alone", false, false},
      {"earlier settings beside a file of the reader's", false, true},
      {"earlier and newer settings", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's description doubles as the reader's name, which gives each case a home of its
    // own.
    const std::string home = Home(c.what);
    const std::string old = EarlierReaderDisk(home);
    fs::create_directories(old);
    std::ofstream(old + "/Lyrix.INI", std::ios::binary) << earlier;
    // Two links as the old directory held them. They are not the reader's files, so they must go
    // in all three cases, even where the directory itself stays.
    fs::create_symlink(prefix + "/libexec/orvel-poetry/shelf", old + "/shelf");
    fs::create_symlink(prefix + "/share/orvel-poetry/Vanto.doc", old + "/Vanto.doc");
    if (c.ownFile) std::ofstream(old + "/notes.txt") << "mine\n";
    const std::string disk = ReaderDisk(home);
    if (c.newerSettings) {
      fs::create_directories(disk);
      std::ofstream(disk + "/Lyrix.INI", std::ios::binary) << newer;
    }

    // The second start finds the old directory as the first left it, so a move that was repeated
    // or undone would show in the checks below.
    for (int start = 0; start < 2; ++start) {
      // No key is sent: the menu can only show when settings were found.
      PtyTerminal terminal(LauncherOptions({{"HOME", home}}));
      ASSERT_TRUE(MenuShown(terminal));
    }
    std::ifstream settings(disk + "/Lyrix.INI", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(settings), {}), c.newerSettings ? newer : earlier);
    EXPECT_EQ(FilesIn(disk), std::vector<std::string>{"Lyrix.INI"});
    if (c.newerSettings) {
      EXPECT_EQ(FilesIn(old), std::vector<std::string>{"Lyrix.INI"});  // kept, not lost
    } else if (c.ownFile) {
      EXPECT_EQ(FilesIn(old), std::vector<std::string>{"notes.txt"});
    } else {
      // The old directory goes once nothing of the reader's is left in it. Asking symlink_status
      // means that not even a dangling link may remain at that path.
      EXPECT_FALSE(fs::exists(fs::symlink_status(old)));
    }
    if (fs::exists(old)) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(old + "/shelf")));
      EXPECT_FALSE(fs::exists(fs::symlink_status(old + "/Vanto.doc")));
    }
  }
}

// Readers of one account starting the launcher together for the first
// time, as an SSH account's readers do after an install: each start waits
// on a FIFO until all have been started, then all go at once.
TEST_F(Launcher, SixteenFirstStartsAtOnceAllStart) {
  constexpr int kStarts = 16;
  const std::string earlier = "N\r\n0\r\n15\r\n";
  for (const bool earlierSettings : {false, true}) {
    SCOPED_TRACE(earlierSettings ? "with an earlier version's settings" : "on a fresh home");
    const std::string home = Home(earlierSettings ? "moving" : "fresh");
    if (earlierSettings) {
      fs::create_directories(EarlierReaderDisk(home));
      std::ofstream(EarlierReaderDisk(home) + "/Lyrix.INI", std::ios::binary) << earlier;
    }
    const std::string gate = scratch.PathOf(earlierSettings ? "gate moving" : "gate fresh");
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    // Held open, so that each start's read waits for its line, not for a writer.
    const int release = open(gate.c_str(), O_RDWR);
    ASSERT_GE(release, 0);
    std::vector<std::unique_ptr<PtyTerminal>> terminals;
    for (int i = 0; i < kStarts; ++i) {
      PtyTerminal::Options options = LauncherOptions({{"HOME", home}});
      // After -c and its script, sh takes the next argument as $0 and the one after as $1, so both
      // paths, which hold spaces, reach the script whole. exec then puts the launcher in the
      // shell's place.
      options.command = {"/bin/sh", "-c", "read go < \"$0\" && exec \"$1\"", gate, InstalledDisk::Launcher()};
      terminals.push_back(std::make_unique<PtyTerminal>(options));
    }
    // One line for each start. A shell's read ends at a newline, so 16 newlines let 16 starts go,
    // whichever of them gets which letters.
    const std::string lines = [&] {
      std::string go;
      for (int i = 0; i < kStarts; ++i) go += "go\n";
      return go;
    }();
    // The 48 bytes go out in a single write, well under what a pipe takes in one piece, so the
    // starts are let go as close together as can be.
    ASSERT_EQ(write(release, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    for (int i = 0; i < kStarts; ++i) {
      SCOPED_TRACE(testing::Message() << "start " << i + 1);
      // The first screen depends on the round: with settings to move, all sixteen must come to the
      // menu, including those that lose the race to move them; on a fresh home all must ask the
      // question.
      if (earlierSettings) {
        EXPECT_TRUE(MenuShown(*terminals[static_cast<std::size_t>(i)])) << ScreenText(*terminals[static_cast<std::size_t>(i)]);
      } else {
        EXPECT_TRUE(QuestionShown(*terminals[static_cast<std::size_t>(i)])) << ScreenText(*terminals[static_cast<std::size_t>(i)]);
      }
    }
    // The terminals are let go before the directory is examined, so that the checks look at it
    // after the sessions.
    terminals.clear();
    close(release);
    const std::string disk = ReaderDisk(home);
    ExpectLinksInto(disk, prefix);
    // Nothing half-made is left behind, and the settings moved whole.
    EXPECT_EQ(FilesIn(disk), earlierSettings ? std::vector<std::string>{"Lyrix.INI"} : std::vector<std::string>{});
    if (earlierSettings) {
      std::ifstream settings(disk + "/Lyrix.INI", std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(settings), {}), earlier);
      EXPECT_FALSE(fs::exists(EarlierReaderDisk(home)));
    }
  }
}

TEST_F(Launcher, ADiskDirectoryThatCannotBeMadeGivesOneLineAndExitCodeOne) {
  scratch.Write("a file", "not a directory\n");
  const std::string missingHome = scratch.PathOf("nonexistent") + "/x";
  // The launcher adds orvel-poetry to XDG_STATE_HOME. So prefix/share becomes
  // prefix/share/orvel-poetry, the installed documents themselves, and prefix/libexec becomes the
  // folder of the programs; both must be refused.
  const struct {
    const char* what;
    std::map<std::string, std::string> environment;
  } cases[] = {
      {"HOME is a file", {{"HOME", scratch.PathOf("a file")}}},
      {"HOME lies under a file", {{"HOME", scratch.PathOf("a file") + "/home"}}},
      {"HOME does not exist", {{"HOME", missingHome}}},
      {"XDG_STATE_HOME is a file", {{"HOME", Home("reader")}, {"XDG_STATE_HOME", scratch.PathOf("a file")}}},
      {"no HOME and no XDG_STATE_HOME", {}},
      {"no HOME and a relative XDG_STATE_HOME", {{"XDG_STATE_HOME", "state"}}},
      // Its links there would point at themselves.
      {"XDG_STATE_HOME puts it in the install's documents", {{"HOME", Home("reader")}, {"XDG_STATE_HOME", prefix + "/share"}}},
      {"XDG_STATE_HOME puts it in the install's programs", {{"HOME", Home("reader")}, {"XDG_STATE_HOME", prefix + "/libexec"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult result = RunLauncher({}, c.environment);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the launcher's name.
    EXPECT_EQ(result.err.rfind("orvel-poetry: ", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  EXPECT_FALSE(fs::exists(scratch.PathOf("nonexistent")));  // a missing home is not made
  for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
    EXPECT_FALSE(entry.is_symlink()) << entry.path();  // nothing was linked into the install
  }
}

TEST_F(Launcher, AnswersHelpAndVersionAndRefusesUnknownOptions) {
  const std::string home = Home("reader");
  const struct {
    const char* option;
    int exitCode;
    std::string outStart;
    // Signed, as the result of std::count is, so that the two compare without a conversion.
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
    // Only the beginning is compared, since the help goes on after its usage line. For a refused
    // option outStart is empty and this holds for whatever was printed, which is why the check
    // below asks for no output at all.
    EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart);
    if (c.exitCode != 0) {
      EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.errLines) << result.err;
  }
  EXPECT_FALSE(fs::exists(home + "/.local"));  // options alone make nothing
}

// An option or a path from outside reaches the reader's terminal only
// escaped and cut short: none of its bytes can act on the terminal.
TEST_F(Launcher, AHostileValueInAMessageIsShownEscapedAndCut) {
  // Sent raw, these bytes would turn the text red, set the window's title, ring or end the title
  // with the bell, and break the line.
  const std::string hostile = "x\x1b[31mred\x1b]0;owned\a\n";
  // In the first case each control byte must appear as a visible escape: ESC as \e, the bell as
  // \a, the newline as \n. The second adds 5000 letters, so the message must be cut, which the
  // dots show.
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::string shown;
  } cases[] = {
      {"an unknown option", {"--" + hostile}, {{"HOME", Home("reader")}}, "'--x\\e[31mred\\e]0;owned\\a\\n'"},
      {"a missing home", {}, {{"HOME", scratch.PathOf("gone") + "/" + hostile + std::string(5000, 'a')}}, "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CommandResult result = RunLauncher(c.arguments, c.environment);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
    EXPECT_LT(result.err.size(), 200u);
    // The search stops before the last byte, the message's own newline, and getting that position
    // back means no control byte was found. The cast matters where char is signed: a byte of 0x80
    // or more would be negative and count as below 0x20.
    const auto control = std::find_if(result.err.begin(), result.err.end() - 1,
                                      [](char byte) { return static_cast<unsigned char>(byte) < 0x20; });
    EXPECT_EQ(control, result.err.end() - 1) << result.err;
  }
}

// The desktop entry's way in: --window opens a terminal for the launcher.
// The terminals here are stand-ins that write down how they were started.
TEST_F(Launcher, WithWindowItOpensXtermAtThePcsSizeOrElseTheDesktopsTerminal) {
  const std::string home = Home("reader");
  // The terminal is expected to be handed the launcher's path with its links resolved, so the
  // expected text is built from the canonical path.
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
    // PATH will hold this directory alone, so that a terminal installed on the machine cannot be
    // found. readlink is linked in because the launcher must still be able to run it.
    fs::create_symlink(fs::exists("/usr/bin/readlink") ? "/usr/bin/readlink" : "/bin/readlink", bin.PathOf("readlink"));
    const std::string record = bin.PathOf("started");
    for (const std::string& terminal : c.terminals) {
      bin.Write(terminal, "#!/bin/sh\nprintf '%s\\n' \"${0##*/}\" \"$@\" > '" + record + "'\n");
      fs::permissions(bin.PathOf(terminal), fs::perms::owner_all);
    }
    // A value given here replaces the default of the same name, so this PATH takes the place of
    // /usr/bin:/bin.
    const CommandResult result = RunLauncher({"--window"}, {{"HOME", home}, {"PATH", bin.Path()}});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.out, "");
    if (c.exitCode == 0) {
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
