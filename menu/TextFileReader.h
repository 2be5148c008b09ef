#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "menu/TextSource.h"

namespace menu {

// Reads a text file through a small buffer, held only while a file is open,
// so a page costs the same for a document of any size and a line of any
// length is skipped without holding it. A line ends at CR (with one LF right
// after it belonging to the line end); a character 26 or the physical end
// ends the text, and every line after that reads as empty.
class TextFileReader : public TextSource {
 public:
  TextFileReader() = default;
  ~TextFileReader() override { Close(); }
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Opens `path` for reading; false, with nothing open, when it cannot be
  // read as a document: missing, unreadable, or not a regular file (a
  // directory, or a FIFO that would block the reader).
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // The next line, cut to its first `maxLength` characters; the rest of it
  // is skipped.
  std::string ReadLine(std::size_t maxLength);

  int Peek() override;
  void Advance() override { ++position_; }

 private:
  bool Fill();

  int fd_ = -1;
  bool ended_ = false;  // a character 26, the physical end or a read error was met
  static constexpr std::size_t kBufferSize = 8192;
  std::unique_ptr<char[]> buffer_;  // kBufferSize bytes while a file is open
  std::size_t position_ = 0;
  std::size_t length_ = 0;
};

}  // namespace menu
