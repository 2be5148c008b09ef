#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace install_tests {

struct CommandResult {
  int exitCode = -1;  // or 128 + signal
  std::string out;    // what it wrote on standard output
  std::string err;    // and on standard error
};

struct Command {
  std::vector<std::string> arguments;  // the program (a path, or looked up on PATH) and its arguments
  std::string directory;               // where it runs; empty: here
  // The whole environment it gets; none: this process's own.
  std::optional<std::map<std::string, std::string>> environment;
};

// Runs a command without a terminal and waits for its end.
CommandResult RunCommand(const Command& command);

// The same, here and in this process's environment.
inline CommandResult RunProgram(const std::vector<std::string>& arguments) {
  return RunCommand(Command{arguments, {}, std::nullopt});
}

}  // namespace install_tests
