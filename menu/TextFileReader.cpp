#include "menu/TextFileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/Codes.h"

namespace menu {

namespace {
using console::text::kCarriageReturn;
using console::text::kEndOfText;
using console::text::kLineFeed;
}  // namespace

bool TextFileReader::Open(const std::string& path) {
  Close();
  // Non-blocking only for the opening, so that a FIFO cannot hang us before
  // it is turned away below.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferSize);
  ended_ = false;
  position_ = length_ = 0;
  return true;
}

void TextFileReader::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buffer_.reset();
  position_ = length_ = 0;
}

bool TextFileReader::Fill() {
  if (ended_ || fd_ < 0) return false;
  for (;;) {
    const ssize_t n = read(fd_, buffer_.get(), kBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The physical end; a read error ends the text there too.
      ended_ = true;
      return false;
    }
    position_ = 0;
    length_ = static_cast<std::size_t>(n);
    return true;
  }
}

int TextFileReader::Peek() {
  if (ended_) return -1;
  if (position_ == length_ && !Fill()) return -1;
  const char c = buffer_[position_];
  if (c == kEndOfText) {
    ended_ = true;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

std::string TextFileReader::ReadLine(std::size_t maxLength) {
  std::string line;
  for (int c = Peek(); c >= 0 && c != kCarriageReturn && line.size() < maxLength; c = Peek()) {
    line += static_cast<char>(c);
    ++position_;
  }
  // Skip the rest of the line a whole buffer at a time.
  while (!ended_) {
    if (position_ == length_ && !Fill()) break;
    const char* start = buffer_.get() + position_;
    const std::size_t available = length_ - position_;
    const void* carriageReturn = std::memchr(start, kCarriageReturn, available);
    // Only the bytes before the line end can end the text early.
    const std::size_t lineBytes =
        carriageReturn == nullptr ? available : static_cast<std::size_t>(static_cast<const char*>(carriageReturn) - start);
    if (std::memchr(start, kEndOfText, lineBytes) != nullptr) {
      ended_ = true;
      break;
    }
    if (carriageReturn == nullptr) {
      position_ = length_;
      continue;
    }
    position_ = static_cast<std::size_t>(static_cast<const char*>(carriageReturn) - buffer_.get()) + 1;
    if (Peek() == kLineFeed) ++position_;
    break;
  }
  return line;
}

}  // namespace menu
