#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "menu/CollectionDocuments.h"
#include "tests/install/InstalledDisk.h"

namespace install_tests {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kInstalledFiles = [] {
  std::vector<std::string> files = {
      "bin/orvel-poetry",
      "libexec/orvel-poetry/shelf",
      "libexec/orvel-poetry/Sela",
      "libexec/orvel-poetry/Ombrela",
      "share/man/man1/orvel-poetry.1.gz",
      "share/applications/orvel-poetry.desktop",
      "share/icons/hicolor/scalable/apps/orvel-poetry.svg",
      "share/doc/orvel-poetry/copyright",
      "share/doc/orvel-poetry/changelog.gz",
      "share/doc/orvel-poetry/examples/sshd_config",
  };
  // The documents are added from the menu's own list, so one that is added there is expected in
  // the install and in the package without a change here.
  for (const std::string_view document : menu::kCollectionDocuments) {
    files.push_back("share/orvel-poetry/" + std::string(document));
  }
  return files;
}();

// Debian's own: in the package, never under a plain install's prefix.
const std::string kLintianOverrides = "share/lintian/overrides/orvel-poetry";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// What `file` says of a program: "..., stripped" or "..., not stripped".
bool IsStripped(const std::string& path) {
  // The comma tells the two apart, as "not stripped" never has it right before "stripped". Without
  // -b the answer would start with the path. A failed run counts as not stripped.
  const CommandResult file = RunProgram({"file", "-b", path});
  return file.exitCode == 0 && file.out.find(", stripped") != std::string::npos;
}

// Whether the program still holds the compiler's notes (.comment).
bool HasCompilerNotes(const std::string& path) {
  const CommandResult sections = RunProgram({"readelf", "-S", "-W", path});
  return sections.out.find(" .comment ") != std::string::npos;
}

// The manual page as man reads it, uncompressed.
std::string ManualPage(const std::string& root) {
  return RunProgram({"gzip", "-dc", root + "/share/man/man1/orvel-poetry.1.gz"}).out;
}

// A path as the manual page's text writes it: hyphens as \-.
std::string InPageText(std::string path) {
  for (std::size_t at = path.find('-'); at != std::string::npos; at = path.find('-', at + 2)) path.insert(at, 1, '\\');
  return path;
}

class InstallContents : public InstalledDisk {};

TEST_F(InstallContents, TheInstallHoldsTheProgramsAsBuiltTheDocumentsAManualPageAndADesktopEntry) {
  for (const std::string& file : kInstalledFiles) {
    EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
  }
  EXPECT_FALSE(fs::exists(prefix + "/share/lintian"));
  for (const char* program : {"bin/orvel-poetry", "libexec/orvel-poetry/shelf", "libexec/orvel-poetry/Sela",
                              "libexec/orvel-poetry/Ombrela"}) {
    EXPECT_NE(fs::status(prefix + "/" + program).permissions() & fs::perms::others_exec, fs::perms::none) << program;
  }
  // As built: stripping is left to whoever packages them.
  for (const char* program : {"shelf", "Sela", "Ombrela"}) {
    EXPECT_FALSE(IsStripped(prefix + "/libexec/orvel-poetry/" + program)) << program;
  }
  // The manual page names the files under this install's own prefix.
  EXPECT_EQ(ReadFile(prefix + "/share/man/man1/orvel-poetry.1.gz").substr(0, 2), "\x1f\x8b");
  const std::string page = ManualPage(prefix);
  EXPECT_NE(page.find(InPageText(prefix + "/libexec/orvel-poetry/\n")), std::string::npos) << page;
  EXPECT_NE(page.find(InPageText(prefix + "/share/orvel-poetry/\n")), std::string::npos) << page;
  EXPECT_EQ(page.find("/usr/"), std::string::npos);
  // The launcher opens a window of the disk's size itself, under the icon.
  const std::string desktop = ReadFile(prefix + "/share/applications/orvel-poetry.desktop");
  EXPECT_NE(desktop.find("\nExec=orvel-poetry --window\n"), std::string::npos);
  EXPECT_NE(desktop.find("\nTerminal=false\n"), std::string::npos);
  EXPECT_NE(desktop.find("\nIcon=orvel-poetry\n"), std::string::npos);
  EXPECT_NE(ReadFile(prefix + "/share/icons/hicolor/scalable/apps/orvel-poetry.svg").find("<svg "), std::string::npos);
}

TEST_F(InstallContents, AStrippingInstallDropsTheSymbolsAndTheCompilersNotes) {
  const std::string stripped = scratch.PathOf("stripped");
  const CommandResult install = RunProgram({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", stripped, "--strip"});
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  for (const char* program : {"shelf", "Sela", "Ombrela"}) {
    const std::string path = stripped + "/libexec/orvel-poetry/" + program;
    EXPECT_TRUE(IsStripped(path)) << program;
    EXPECT_FALSE(HasCompilerNotes(path)) << program;
  }
}

// What make uninstall runs, on the list of files of an install.
CommandResult Uninstall(const std::string& manifest) {
  return RunProgram({CMAKE_COMMAND, "-DMANIFEST=" + manifest, "-P", SOURCE_DIR "/packaging/Uninstall.cmake"});
}

TEST_F(InstallContents, UninstallingRemovesWhatWasInstalledAndNothingOfTheReadersOrOthers) {
  // An install into a home, as make install PREFIX=~/.local does, beside
  // others' files in the same folders and a reader's files of the disk.
  const std::string home = Home("reader");
  const std::string local = home + "/.local";
  ASSERT_EQ(InstallTo(local).exitCode, 0);
  std::string manifest;
  for (const auto& entry : fs::recursive_directory_iterator(local)) {
    if (!entry.is_directory()) manifest += entry.path().string() + "\n";
  }
  scratch.Write("manifest", manifest);
  const std::map<std::string, std::string> others = {
      {local + "/bin/another-program", "#!/bin/sh\n"},
      {local + "/share/applications/another.desktop", "[Desktop Entry]\n"},
      {local + "/share/orvel-poetry/Lyrix.INI", "N\r\n0\r\n15\r\n"},  // an earlier version's reader's settings
      {local + "/state/orvel-poetry/Lyrix.INI", "Y\r\n1\r\n14\r\n"},
  };
  for (const auto& [path, text] : others) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
  }
  fs::create_symlink(local + "/libexec/orvel-poetry/shelf", local + "/state/orvel-poetry/shelf");

  const CommandResult uninstall = Uninstall(scratch.PathOf("manifest"));
  ASSERT_EQ(uninstall.exitCode, 0) << uninstall.out << uninstall.err;
  for (const std::string& file : kInstalledFiles) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(local) / file))) << file;
  }
  for (const char* folder : {"libexec/orvel-poetry", "share/doc/orvel-poetry"}) {
    EXPECT_FALSE(fs::exists(fs::path(local) / folder)) << folder;
  }
  for (const auto& [path, text] : others) {
    EXPECT_EQ(ReadFile(path), text) << path;
  }
  EXPECT_TRUE(fs::is_symlink(local + "/state/orvel-poetry/shelf"));
  // No list of an install, nothing to remove: said, and refused.
  EXPECT_NE(Uninstall(scratch.PathOf("no manifest")).exitCode, 0);
}

// Builds the package of the build tree into `output`; its path, or "" when
// cpack failed (with why in `log`).
std::string BuildPackage(const testing_support::TempDirectory& output, std::string& log) {
  const CommandResult cpack =
      RunProgram({CPACK_COMMAND, "--config", std::string(BUILD_DIR) + "/CPackConfig.cmake", "-B", output.Path()});
  log = cpack.out + cpack.err;
  const std::string architecture = Trimmed(RunProgram({"dpkg", "--print-architecture"}).out);
  const std::string package = output.PathOf("orvel-poetry_" PROJECT_VERSION "_" + architecture + ".deb");
  return cpack.exitCode == 0 && fs::exists(package) ? package : "";
}

// Builds the package, into a scratch directory, and reads it back.
TEST(DebianPackage, HoldsTheInstallUnderUsrWithItsFieldsAndPassesLintian) {
  if (RunProgram({"dpkg-deb", "--version"}).exitCode != 0) GTEST_SKIP() << "no dpkg-deb here (Debian's dpkg)";
  const testing_support::TempDirectory output;
  std::string log;
  const std::string package = BuildPackage(output, log);
  ASSERT_FALSE(package.empty()) << log;
  const std::string architecture = Trimmed(RunProgram({"dpkg", "--print-architecture"}).out);

  const auto field = [&](const char* name) { return Trimmed(RunProgram({"dpkg-deb", "-f", package, name}).out); };
  EXPECT_EQ(field("Package"), "orvel-poetry");
  EXPECT_EQ(field("Version"), PROJECT_VERSION);
  EXPECT_EQ(field("Architecture"), architecture);
  EXPECT_NE(field("Depends").find("libc6"), std::string::npos) << field("Depends");
  EXPECT_EQ(field("Description").rfind("poetry disk for the text terminal\n ", 0), 0u) << field("Description");
  EXPECT_FALSE(field("Maintainer").empty());
  EXPECT_EQ(field("Section"), "misc");
  EXPECT_EQ(field("Priority"), "optional");
  // The desktop entry needs a terminal to open its window in.
  EXPECT_EQ(field("Recommends"), "xterm | x-terminal-emulator");

  const std::string contents = RunProgram({"dpkg-deb", "-c", package}).out;
  for (const std::string& file : kInstalledFiles) {
    EXPECT_NE(contents.find(" ./usr/" + file + "\n"), std::string::npos) << file;
  }
  EXPECT_NE(contents.find(" ./usr/" + kLintianOverrides + "\n"), std::string::npos);
  const std::string unpacked = output.PathOf("unpacked");
  ASSERT_EQ(RunProgram({"dpkg-deb", "-x", package, unpacked}).exitCode, 0);
  EXPECT_TRUE(IsStripped(unpacked + "/usr/libexec/orvel-poetry/shelf"));
  EXPECT_FALSE(HasCompilerNotes(unpacked + "/usr/libexec/orvel-poetry/shelf"));
  const std::string page = ManualPage(unpacked + "/usr");
  EXPECT_NE(page.find("\n.I /usr/libexec/orvel\\-poetry/\n"), std::string::npos) << page;

  if (RunProgram({"lintian", "--version"}).exitCode != 0) {
    GTEST_SKIP() << "no lintian here (Debian's lintian): the package is built but not checked";
  }
  // Built with Debian's hardening flags, the package gives lintian nothing
  // to say, even pedantically, beyond the tags its overrides explain;
  // other builds (for debugging, under the sanitizers) at least no error.
  const CommandResult lintian = RunProgram({"lintian", "--pedantic", "-I", package});
  std::istringstream lines(lintian.out);
  for (std::string line; std::getline(lines, line);) {
    if (BUILT_HARDENED) {
      ADD_FAILURE() << line;
    } else {
      EXPECT_NE(line.rfind("E:", 0), 0u) << line;
    }
  }
}

// Two packages of one tree are the same bytes: every file has the time of
// the tree's last commit, in the same order.
TEST(DebianPackage, IsTheSameBytesEachTimeItIsBuilt) {
  if (RunProgram({"dpkg-deb", "--version"}).exitCode != 0) GTEST_SKIP() << "no dpkg-deb here (Debian's dpkg)";
  const testing_support::TempDirectory first;
  const testing_support::TempDirectory second;
  std::string log;
  const std::string one = BuildPackage(first, log);
  ASSERT_FALSE(one.empty()) << log;
  const std::string other = BuildPackage(second, log);
  ASSERT_FALSE(other.empty()) << log;
  EXPECT_EQ(ReadFile(one), ReadFile(other));

  const CommandResult commit = RunProgram({"git", "-C", SOURCE_DIR, "log", "-1", "--format=%ct"});
  if (commit.exitCode != 0) return;  // not a checkout: the changelog's time stands in
  const std::time_t committed = std::stoll(commit.out);
  std::tm parts{};
  gmtime_r(&committed, &parts);
  char time[32];
  std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &parts);
  const std::string listing = RunProgram({"sh", "-c", "dpkg-deb --fsys-tarfile \"$0\" | tar -tv --full-time --utc", one}).out;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_NE(line.find(time), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace install_tests
