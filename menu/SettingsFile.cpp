#include "menu/SettingsFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace menu {

namespace {

constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr char kEndOfText = 26;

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

SettingsState ReadSettings(TextSource& text) {
  SettingsState settings;
  const int first = text.Peek();
  if (first < 0) {
    settings.colourScreenAnswer = kEndOfText;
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

bool WriteSettingsFile(const std::string& path, const SettingsState& settings) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return false;

  const std::string temporary = path + ".new";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  const std::string text = FormatSettings(settings);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool complete = written == text.size() && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (!complete || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace menu
