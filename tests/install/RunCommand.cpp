/*
 * Runs a program in a forked child whose output goes to two files in a temporary directory, waits
 * for its end, and reads the files back while that directory still exists.
 */
#include "tests/install/RunCommand.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempDirectory.h"

namespace install_tests {

CommandResult RunCommand(const Command& command) {
  // Both streams go to files, so a chatty command can never block on a pipe.
  const testing_support::TempDirectory outputs;
  const std::string outPath = outputs.PathOf("out");
  const std::string errPath = outputs.PathOf("err");
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int none = open("/dev/null", O_RDONLY);
    // The child leaves by _exit, so exit handlers and unflushed stdio buffers copied by fork do
    // not run or get written a second time.
    if (out < 0 || err < 0 || none < 0) _exit(126);
    dup2(none, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (!command.directory.empty() && chdir(command.directory.c_str()) != 0) _exit(126);
    if (command.environment) {
      // This comes before execvp, so a bare program name is looked up on the PATH of the new
      // environment.
      clearenv();
      for (const auto& [name, value] : *command.environment) setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  CommandResult result;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child) {
    // A child ended by SIGKILL (9) gives 137; if fork or waitpid fails, exitCode keeps its -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  result.out = outputs.Read("out");
  result.err = outputs.Read("err");
  return result;
}

}  // namespace install_tests
