#include "menu/TerminalPlatform.h"

#include <csignal>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console/terminal/ProgramHandOver.h"
#include "menu/LocalDate.h"

namespace menu {

namespace {

// The program file as it stands in the current directory: the name as
// given, then without ".exe", since programs here carry no suffix.
std::vector<std::string> CandidateFiles(std::string_view fileName) {
  std::vector<std::string> names{std::string(fileName)};
  constexpr std::string_view kSuffix = ".exe";
  if (fileName.size() > kSuffix.size() && fileName.substr(fileName.size() - kSuffix.size()) == kSuffix) {
    names.emplace_back(fileName.substr(0, fileName.size() - kSuffix.size()));
  }
  return names;
}

bool IsStartable(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Starts `path` with an empty command line, with every signal at its
// default and none blocked, whatever the menu itself had; nothing when it
// cannot start.
std::optional<pid_t> Spawn(const std::string& path, const std::string& name) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Every one, since the menu may ignore any for a while (the quit key
  // during a hand-over, a file-size signal during a save).
  sigset_t defaults;
  sigfillset(&defaults);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t noneBlocked;
  sigemptyset(&noneBlocked);
  posix_spawnattr_setsigmask(&attributes, &noneBlocked);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char* argv[] = {const_cast<char*>(name.c_str()), nullptr};
  pid_t child = 0;
  const int error = posix_spawn(&child, path.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return std::nullopt;
  return child;
}

}  // namespace

CalendarDate TerminalPlatform::Today() { return LocalToday(); }

void TerminalPlatform::StartProgram(std::string_view fileName) {
  for (const std::string& name : CandidateFiles(fileName)) {
    // Never a search of PATH: the file in the current directory or nothing.
    const std::string path = "./" + name;
    if (!IsStartable(path)) continue;
    console_.Present();
    if (console::HandOverTo(device_, [&] { return Spawn(path, name); })) return;
  }
}

}  // namespace menu
