#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

// A child started by StartChild: what it ended with.
struct ChildEnd {
  bool exited = false;  // false: a signal ended it (SIGALRM: it hung)
  int code = -1;        // its exit code, or the signal
};

// Runs `body` in a forked child that ends with body's result as its exit
// code. An alarm ends a child that hangs, so that a test fails rather than
// waits for ever.
inline pid_t StartChild(const std::function<int()>& body, unsigned hangSeconds = 30) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    alarm(hangSeconds);
    const int code = body();
    std::fflush(stdout);
    _exit(code);
  }
  return child;
}

inline ChildEnd WaitForChild(pid_t child) {
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return {};
  if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
  return {false, WIFSIGNALED(status) ? WTERMSIG(status) : -1};
}

inline ChildEnd RunInChild(const std::function<int()>& body, unsigned hangSeconds = 30) {
  return WaitForChild(StartChild(body, hangSeconds));
}

// Runs `body`, a part of a test that file permissions must stop, in a child
// that first gives up the superuser's rights when it has them: it becomes
// the unprivileged user and group 65534, for whom the permissions hold as
// for any reader. (The files it needs must let others reach them.) The
// child's failures are printed as usual; true when none occurred.
inline bool RunUnprivileged(const std::function<void()>& body) {
  constexpr uid_t kNobody = 65534;
  const ChildEnd end = RunInChild([&] {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      std::printf("could not give up the superuser's rights\n");
      return 2;
    }
    body();
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  return end.exited && end.code == 0;
}

// The names in `directory`, "." and ".." left out.
inline std::set<std::string> NamesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

}  // namespace testing_support
