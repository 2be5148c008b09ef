#include "menu/SettingsFile.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "console/Codes.h"
#include "console/WriteAll.h"

namespace menu {

namespace {

using console::text::kCarriageReturn;
using console::text::kEndOfText;
using console::text::kLineFeed;

constexpr auto kLockRetryInterval = std::chrono::milliseconds(1);
constexpr mode_t kPermissionBits = 0777;

// A temporary file's name: the file's own name, a dot and this many of
// the alphabet's characters.
constexpr std::size_t kRandomLength = 8;
constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

// A name beside `name` that nothing else is likely to take: its own name
// with a dot and eight random letters and digits.
std::string TemporaryName(const std::string& name) {
  unsigned char random[kRandomLength] = {};
  if (getentropy(random, sizeof random) != 0) {
    // Without the kernel's randomness the exclusive creation still keeps
    // saves apart; the name is only easier to guess.
    const auto seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (static_cast<std::uint64_t>(getpid()) << 32);
    for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(seed >> (i * 8));
  }
  std::string temporary = name + ".";
  for (const unsigned char byte : random) temporary += kAlphabet[byte % kAlphabet.size()];
  return temporary;
}

// Whether `candidate` is a name that TemporaryName gives for `name`.
bool IsTemporaryName(std::string_view candidate, const std::string& name) {
  if (candidate.size() != name.size() + 1 + kRandomLength || !candidate.starts_with(name) ||
      candidate[name.size()] != '.') {
    return false;
  }
  const std::string_view random = candidate.substr(name.size() + 1);
  return random.find_first_not_of(kAlphabet) == std::string_view::npos;
}

// Removes the temporary files that saves killed before their rename left
// beside `name`. Only with the lock held: then no save is writing one. Only
// what a save of this reader leaves: a regular file of the reader's with a
// name of the temporary form and no other name, so that nothing of anyone
// else's, and no file that only looks like one, is ever removed.
void RemoveLeftoverTemporaries(int directory, const std::string& name) {
  const int listing = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (entries == nullptr) {
    close(listing);
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    if (!IsTemporaryName(entry->d_name, name)) continue;
    struct stat status {};
    if (fstatat(directory, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(status.st_mode) && status.st_uid == geteuid() && status.st_nlink == 1) {
      unlinkat(directory, entry->d_name, 0);
    }
  }
  closedir(entries);
}

// Creates a new file beside `name` in `directory`, never opening one that
// is already there (a FIFO, a link to another file): its descriptor and
// its name in `temporary`, or -1. Created as any new file, with 0666 less
// the umask.
int CreateTemporaryBeside(int directory, const std::string& name, std::string& temporary) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temporary = TemporaryName(name);
    const int fd = openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The first `limit` characters of a text: the three settings are read
// from the start of the file, and a file of any size (a huge sparse one,
// say) costs no more than that to read.
class TextPrefix : public TextSource {
 public:
  TextPrefix(TextSource& text, std::size_t limit) : text_(text), left_(limit) {}
  int Peek() override { return left_ == 0 ? -1 : text_.Peek(); }
  void Advance() override {
    if (left_ == 0) return;
    text_.Advance();
    --left_;
  }

 private:
  TextSource& text_;
  std::size_t left_;
};

// While it lives, a write beyond the file-size limit (RLIMIT_FSIZE) fails
// with EFBIG, as a full disk fails, instead of ending the program.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored() { Ignore(&previous_); }
  ~FileSizeSignalIgnored() {
    // Ignoring it once more throws away one that came while it was blocked.
    Ignore(nullptr);
    sigaction(SIGXFSZ, &previous_, nullptr);
  }
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

 private:
  static void Ignore(struct sigaction* previous) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, previous);
  }
  struct sigaction previous_ {};
};

// Skips the rest of the line: up to and including its CR and one LF
// right after the CR.
void SkipRestOfLine(TextSource& text) {
  for (int c = text.Peek(); c >= 0; c = text.Peek()) {
    text.Advance();
    if (c == kCarriageReturn) break;
  }
  if (text.Peek() == kLineFeed) text.Advance();
}

// The value of a number's text, or nothing when it is not an integer
// within the 32-bit signed range.
std::optional<std::int64_t> ParseInteger(const std::string& token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  const bool hexadecimal = i < token.size() && token[i] == '$';
  if (hexadecimal) ++i;
  if (i == token.size()) return std::nullopt;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;  // one beyond the largest magnitude
  std::int64_t value = 0;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (hexadecimal && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (hexadecimal && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * (hexadecimal ? 16 : 10) + digit;
    if (value > kLimit) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min()) {
    return std::nullopt;
  }
  return value;
}

// Reads one number; `failed` turns on at the first text that is not one
// and then holds every later number at 0.
std::int16_t ReadNumber(TextSource& text, bool& failed) {
  if (failed) return 0;
  while (text.Peek() >= 0 && text.Peek() <= ' ') text.Advance();
  if (text.Peek() < 0) return 0;
  // A number is a few characters; a longer run cannot be one, but is still
  // read to its end so that the line skip lands where it should.
  constexpr std::size_t kLongestNumber = 64;
  std::string token;
  bool tooLong = false;
  for (int c = text.Peek(); c > ' '; c = text.Peek()) {
    if (token.size() < kLongestNumber) token += static_cast<char>(c);
    else tooLong = true;
    text.Advance();
  }
  const auto value = tooLong ? std::nullopt : ParseInteger(token);
  if (!value) {
    failed = true;
    return 0;
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(*value) & 0xFFFF));
}

}  // namespace

SettingsState ReadSettings(TextSource& file) {
  TextPrefix text(file, kSettingsReadLimit);
  SettingsState settings;
  const int first = text.Peek();
  if (first < 0) {
    settings.colourScreenAnswer = static_cast<char>(kEndOfText);
  } else {
    settings.colourScreenAnswer = static_cast<char>(first);
    text.Advance();
    if (first == kCarriageReturn) {
      if (text.Peek() == kLineFeed) text.Advance();
    } else {
      SkipRestOfLine(text);
    }
  }
  bool failed = false;
  settings.backgroundColour = ReadNumber(text, failed);
  if (!failed) SkipRestOfLine(text);
  settings.printColour = ReadNumber(text, failed);
  return settings;
}

std::string FormatSettings(const SettingsState& settings) {
  std::string text;
  text += settings.colourScreenAnswer;
  text += "\r\n" + std::to_string(settings.backgroundColour) + "\r\n" + std::to_string(settings.printColour) + "\r\n";
  return text;
}

namespace {

// The folder and the file name of a path, split at its last '/'; a bare
// name lies in the current directory.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

SettingsSaveLock::SettingsSaveLock(const std::string& settingsPath, std::chrono::milliseconds wait) {
  const int fd = open(DirectoryOf(settingsPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // Never a blocking flock: whoever else holds the lock, the menu goes on
  // once the wait is over.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      directory_ = fd;
      return;
    }
    const bool busy = errno == EWOULDBLOCK || errno == EINTR;
    if (!busy || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kLockRetryInterval);
  }
  close(fd);
}

SettingsSaveLock::~SettingsSaveLock() {
  if (directory_ >= 0) close(directory_);  // lets the lock go
}

bool ReplaceSettingsFile(const SettingsSaveLock& lock, const std::string& path, const SettingsState& settings) {
  if (!lock.Held()) return false;
  const int directory = lock.Directory();
  const std::string name = NameOf(path);
  RemoveLeftoverTemporaries(directory, name);

  struct stat existing {};
  const bool replacing = fstatat(directory, name.c_str(), &existing, 0) == 0;
  if (replacing && !S_ISREG(existing.st_mode)) return false;
  if (!replacing && errno != ENOENT) return false;

  const FileSizeSignalIgnored fileSizeLimitFails;
  std::string temporary;
  const int fd = CreateTemporaryBeside(directory, name, temporary);
  if (fd < 0) return false;

  struct stat written {};
  bool complete = console::WriteAll(fd, FormatSettings(settings)) &&
                  (!replacing || fchmod(fd, existing.st_mode & kPermissionBits) == 0) && fsync(fd) == 0 &&
                  fstat(fd, &written) == 0;
  if (close(fd) != 0) complete = false;
  if (!complete || renameat(directory, temporary.c_str(), directory, name.c_str()) != 0) {
    unlinkat(directory, temporary.c_str(), 0);
    return false;
  }
  // The rename is only durable once the directory is on the disk too, so
  // it is flushed; but its result cannot change the answer. The new file
  // already stands under the name and every reader finds the new colours
  // there, while the old file is gone: "could not be saved" would be untrue,
  // and there is nothing left to undo.
  fsync(directory);

  // Another program that does not take the lock may still have renamed its
  // own file over ours: only ours counts as saved.
  struct stat now {};
  return fstatat(directory, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == written.st_dev &&
         now.st_ino == written.st_ino;
}

bool WriteSettingsFile(const std::string& path, const SettingsState& settings) {
  const SettingsSaveLock lock(path);
  return ReplaceSettingsFile(lock, path, settings);
}

}  // namespace menu
