#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "menu/MenuState.h"
#include "menu/TextSource.h"

namespace menu {

inline constexpr const char* kSettingsFileName = "Lyrix.INI";

// Reads the three settings from `text`: the first character of line 1 is
// the colour-screen answer; then the background and the print colour as
// numbers, each followed by the rest of its line. A number is found after
// any run of codes 0 to 32, across lines; it is decimal with an optional
// sign, or $ and hexadecimal digits; beyond 16 bits it keeps its low 16
// bits, beyond the 32-bit signed range it is not a number. A text that is
// not a number reads as 0 and so does every number after it; at the end of
// the text the answer is the character 26 and numbers are 0. Only the
// first kSettingsReadLimit characters are read: the text ends there.
SettingsState ReadSettings(TextSource& text);

// Far more than three settings lines take, however they are padded.
inline constexpr std::size_t kSettingsReadLimit = 64 * 1024;

// The file as the setup writes it: three lines with CR LF, nothing after.
std::string FormatSettings(const SettingsState& settings);

// How long a save waits for another save of the same directory to finish.
inline constexpr std::chrono::milliseconds kSettingsLockWait{3000};

// Saves of one directory take turns: each holds an advisory lock (flock) on
// the directory itself from writing the new file until it has checked the
// result. Locking the directory leaves no lock file behind and gives no
// name that another file could stand in for. Only saves take it: a reader
// always finds a whole file, since a save replaces the file in one rename.
class SettingsSaveLock {
 public:
  // Tries for the lock on the directory of `settingsPath` for at most
  // `wait`, without ever blocking longer.
  explicit SettingsSaveLock(const std::string& settingsPath, std::chrono::milliseconds wait = kSettingsLockWait);
  ~SettingsSaveLock();
  SettingsSaveLock(const SettingsSaveLock&) = delete;
  SettingsSaveLock& operator=(const SettingsSaveLock&) = delete;

  bool Held() const { return directory_ >= 0; }
  // The locked directory, open for the save's steps.
  int Directory() const { return directory_; }

 private:
  int directory_ = -1;
};

// With `lock` held, replaces the file at `path` by one holding `settings`:
// first the new files that earlier saves, killed before their rename, left
// beside it are removed (only the reader's own regular files under names
// of that form); then a new file under a fresh random name beside it,
// created exclusively (so no name that is already there is ever followed),
// written, given the old file's permission bits (a first file gets 0666
// less the umask), flushed to the disk and renamed over the old one, the
// directory flushed after. True only when the file under `path` is then
// the one written, whether or not the directory's flush succeeded: a save
// reported as done holds this process's colours, and no other save can
// replace them before the lock is let go. On every failure the previous
// file stays whole and the new one is removed. False, too, when what
// stands under that name is not a regular file. A file-size limit makes
// the save fail as a full disk does (SIGXFSZ is ignored while it writes).
bool ReplaceSettingsFile(const SettingsSaveLock& lock, const std::string& path, const SettingsState& settings);

// Takes the lock of the directory and replaces the file as above.
bool WriteSettingsFile(const std::string& path, const SettingsState& settings);

}  // namespace menu
