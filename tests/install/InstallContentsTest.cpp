/*
 * Holds the installed files and the Debian package to one list, kInstalledFiles. The first test
 * reads an install that the fixture has just made under prefix; the second has cpack build a
 * package from the same build directory and reads it back with dpkg-deb. That second test depends
 * on programs the machine may lack: without dpkg-deb it is skipped, without lintian it ends early
 * with its other checks done.
 */
#include <gtest/gtest.h>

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

class InstallContents : public InstalledDisk {};

TEST_F(InstallContents, TheInstallHoldsStrippedProgramsTheDocumentsAManualPageAndADesktopEntry) {
  for (const std::string& file : kInstalledFiles) {
    EXPECT_TRUE(fs::is_regular_file(prefix + "/" + file)) << file;
  }
  EXPECT_FALSE(fs::exists(prefix + "/share/lintian"));
  for (const char* program : {"bin/orvel-poetry", "libexec/orvel-poetry/shelf", "libexec/orvel-poetry/Sela",
                              "libexec/orvel-poetry/Ombrela"}) {
    EXPECT_NE(fs::status(prefix + "/" + program).permissions() & fs::perms::others_exec, fs::perms::none) << program;
  }
  // Stripped, except in a build for debugging, whose install keeps them.
  for (const char* program : {"shelf", "Sela", "Ombrela"}) {
    // Equality checks both ways: where INSTALL_STRIPS is false, a program that lost its symbols
    // fails too.
    EXPECT_EQ(IsStripped(prefix + "/libexec/orvel-poetry/" + program), INSTALL_STRIPS) << program;
  }
  // Each gzip file opens with these two bytes, so a page that only bears the name fails.
  EXPECT_EQ(ReadFile(prefix + "/share/man/man1/orvel-poetry.1.gz").substr(0, 2), "\x1f\x8b");
  // The launcher opens a window of the disk's size itself, under the icon.
  const std::string desktop = ReadFile(prefix + "/share/applications/orvel-poetry.desktop");
  // The newlines on both sides make it the whole line, so a further argument after --window would
  // fail.
  EXPECT_NE(desktop.find("\nExec=orvel-poetry --window\n"), std::string::npos);
  EXPECT_NE(desktop.find("\nTerminal=false\n"), std::string::npos);
  EXPECT_NE(desktop.find("\nIcon=orvel-poetry\n"), std::string::npos);
  EXPECT_NE(ReadFile(prefix + "/share/icons/hicolor/scalable/apps/orvel-poetry.svg").find("<svg "), std::string::npos);
}

// Builds the package once, into a scratch directory, and reads it back.
TEST(DebianPackage, HoldsTheInstallUnderUsrWithItsFieldsAndPassesLintian) {
  if (RunProgram({"dpkg-deb", "--version"}).exitCode != 0) GTEST_SKIP() << "no dpkg-deb here";
  const testing_support::TempDirectory output;
  const CommandResult cpack = RunProgram({CPACK_COMMAND, "--config", std::string(BUILD_DIR) + "/CPackConfig.cmake", "-B", output.Path()});
  ASSERT_EQ(cpack.exitCode, 0) << cpack.out << cpack.err;
  const std::string architecture = Trimmed(RunProgram({"dpkg", "--print-architecture"}).out);
  const std::string package = output.PathOf("orvel-poetry_" PROJECT_VERSION "_" + architecture + ".deb");
  ASSERT_TRUE(fs::exists(package)) << cpack.out;

  const auto field = [&](const char* name) { return Trimmed(RunProgram({"dpkg-deb", "-f", package, name}).out); };
  EXPECT_EQ(field("Package"), "orvel-poetry");
  EXPECT_EQ(field("Version"), PROJECT_VERSION);
  EXPECT_EQ(field("Architecture"), architecture);
  EXPECT_NE(field("Depends").find("libc6"), std::string::npos) << field("Depends");
  // rfind from position 0 matches only at the start. The newline and space begin the long
  // description, which must follow the one-line summary.
  EXPECT_EQ(field("Description").rfind("poetry disk for the text terminal\n ", 0), 0u) << field("Description");
  EXPECT_FALSE(field("Maintainer").empty());
  EXPECT_EQ(field("Section"), "misc");
  EXPECT_EQ(field("Priority"), "optional");

  const std::string contents = RunProgram({"dpkg-deb", "-c", package}).out;
  for (const std::string& file : kInstalledFiles) {
    // dpkg-deb -c ends a line with the path, and a link's line goes on with its target, so the
    // space and the newline admit only the whole path of something that is no link.
    EXPECT_NE(contents.find(" ./usr/" + file + "\n"), std::string::npos) << file;
  }
  EXPECT_NE(contents.find(" ./usr/" + kLintianOverrides + "\n"), std::string::npos);
  const std::string unpacked = output.PathOf("unpacked");
  ASSERT_EQ(RunProgram({"dpkg-deb", "-x", package, unpacked}).exitCode, 0);
  // INSTALL_STRIPS is not asked here: the packaged program must be stripped in a debugging build
  // as well.
  EXPECT_TRUE(IsStripped(unpacked + "/usr/libexec/orvel-poetry/shelf"));

  if (RunProgram({"lintian", "--version"}).exitCode != 0) return;
  // Built with Debian's hardening flags, the package gives lintian nothing
  // to say, even pedantically, beyond the tags its overrides explain;
  // other builds (for debugging, under the sanitizers) at least no error.
  const CommandResult lintian = RunProgram({"lintian", "--pedantic", "-I", package});
  std::istringstream lines(lintian.out);
  for (std::string line; std::getline(lines, line);) {
    if (BUILT_HARDENED) {
      ADD_FAILURE() << line;
    } else {
      // A warning, which starts with "W:", passes here.
      EXPECT_NE(line.rfind("E:", 0), 0u) << line;
    }
  }
}

}  // namespace
}  // namespace install_tests
