#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "tests/e2e/EndToEnd.h"
#include "tests/install/RunCommand.h"
#include "tests/support/TempDirectory.h"

namespace install_tests {

// Installs the built disk under `prefix`, as a reader would with cmake.
inline CommandResult InstallTo(const std::string& prefix) {
  return RunProgram({CMAKE_COMMAND, "--install", BUILD_DIR, "--prefix", prefix});
}

// A scratch world for one test: the disk installed into a prefix whose path
// holds a space, home directories for readers, and an unrelated directory
// to start the launcher from. Everything is removed afterwards.
class InstalledDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    const CommandResult install = InstallTo(prefix);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    std::filesystem::create_directories(elsewhere);
  }

  std::string Launcher() const { return prefix + "/bin/orvel-poetry"; }
  std::string Home(const std::string& reader) const {
    std::string home = scratch.PathOf("home of " + reader);
    std::filesystem::create_directories(home);
    return home;
  }
  // The reader's disk directory by default, and where earlier versions kept it.
  static std::string ReaderDisk(const std::string& home) { return home + "/.local/state/orvel-poetry"; }
  static std::string EarlierReaderDisk(const std::string& home) { return home + "/.local/share/orvel-poetry"; }

  // The environment of a reader's terminal, with `extra` added.
  static std::map<std::string, std::string> ReaderEnvironment(const std::map<std::string, std::string>& extra) {
    std::map<std::string, std::string> environment = {
        {"PATH", "/usr/bin:/bin"}, {"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
    for (const auto& [name, value] : extra) environment[name] = value;
    return environment;
  }

  // The launcher in a pseudo-terminal, started from the unrelated directory.
  e2e::PtyTerminal::Options LauncherOptions(const std::map<std::string, std::string>& environment,
                                            const std::string& launcher = {}) const {
    e2e::PtyTerminal::Options options;
    options.command = {launcher.empty() ? Launcher() : launcher};
    options.directory = elsewhere;
    options.environment = ReaderEnvironment(environment);
    return options;
  }

  // The launcher without a terminal, for its options and its failures.
  CommandResult RunLauncher(const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment) const {
    Command command{{Launcher()}, elsewhere, ReaderEnvironment(environment)};
    command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    return RunCommand(command);
  }

  testing_support::TempDirectory scratch;
  const std::string prefix = scratch.PathOf("orvel poetry");
  const std::string elsewhere = scratch.PathOf("some other place");
};

}  // namespace install_tests
