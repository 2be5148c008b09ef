#pragma once

// Documents of verse for the pager benchmarks, written once under /tmp when a
// benchmark first asks for them and removed again at the end:
//
//   Small     about 2 KB of verse lines;
//   Huge      1 GiB of the same verse lines;
//   LongLine  a first line of 100 MiB (words, no line end), then the small
//             document's lines.
//
// Every line ends in CR LF, as on the disk.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bench {

inline constexpr std::string_view kVerse[] = {
    "The tide comes in along the harbour wall",
    "and leaves a line of weed to mark the hour;",
    "the gulls go over, quarrelling, and fall",
    "like paper from a window in a shower.",
    "",
    "My father mended nets here every spring,",
    "his fingers quicker than the light was long;",
    "he never sang, but let the cables sing,",
    "and called the wind a fool, and the wind was wrong.",
    "",
    "Now nobody is mending anything.",
    "The boats are kept for visitors, and paint",
    "is cheaper than the sea. But when I bring",
    "my son down here, the smell of tar is faint",
    "and true, and he stands still, the way I stood,",
    "and asks me what it means, and it is good.",
    "                                   (Harbour Road, June 1986)",
    "",
};

inline constexpr std::size_t kSmallBytes = 2 * 1024;
inline constexpr std::size_t kHugeBytes = std::size_t{1} << 30;
inline constexpr std::size_t kLongLineBytes = std::size_t{100} << 20;

// Whole verse lines, at least `bytes` of them.
inline std::string VerseLines(std::size_t bytes) {
  std::string text;
  for (std::size_t line = 0; text.size() < bytes; ++line) {
    text += kVerse[line % std::size(kVerse)];
    text += "\r\n";
  }
  return text;
}

class VerseDocuments {
 public:
  VerseDocuments() = default;
  ~VerseDocuments() { Remove(); }
  VerseDocuments(const VerseDocuments&) = delete;
  VerseDocuments& operator=(const VerseDocuments&) = delete;

  std::string Small() { return Made("small.doc", [](std::ofstream& out) { out << VerseLines(kSmallBytes); }); }

  std::string Huge() {
    return Made("huge.doc", [](std::ofstream& out) {
      const std::string chunk = VerseLines(1 << 20);
      for (std::size_t written = 0; written < kHugeBytes; written += chunk.size()) out << chunk;
    });
  }

  std::string LongLine() {
    return Made("long-line.doc", [](std::ofstream& out) {
      // Words and spaces without a CR, 100 MiB of them, then the line end.
      std::string words;
      while (words.size() < (1 << 20)) words += "and the wind was wrong ";
      words.resize(1 << 20);
      for (std::size_t written = 0; written < kLongLineBytes; written += words.size()) out << words;
      out << "\r\n" << VerseLines(kSmallBytes);
    });
  }

  // Removes the documents and their directory; they are made again if asked for.
  void Remove() {
    if (directory_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
    directory_.clear();
  }

 private:
  template <typename Writer>
  std::string Made(const std::string& name, Writer write) {
    if (directory_.empty()) {
      char pattern[] = "/tmp/poetry-verse-XXXXXX";
      if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a scratch directory");
      directory_ = pattern;
    }
    const std::filesystem::path path = directory_ / name;
    if (!std::filesystem::exists(path)) {
      std::ofstream out(path, std::ios::binary);
      write(out);
      if (!out) throw std::runtime_error("cannot write " + path.string());
    }
    return path.string();
  }

  std::filesystem::path directory_;
};

}  // namespace bench
