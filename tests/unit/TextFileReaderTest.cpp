/*
 * Checks how text files are cut into lines: which bytes end a line or the whole text, what happens
 * to overlong lines, and what refuses to open. Most cases go through a helper that writes the text
 * to a temporary file and reads a fixed number of lines.
 */
#include "menu/TextFileReader.h"

#include <gtest/gtest.h>

#include "tests/support/TempDirectory.h"

namespace menu {
namespace {

using testing_support::TempDirectory;

std::vector<std::string> ReadLines(const std::string& text, int count, std::size_t maxLength = 76) {
  TempDirectory directory;
  directory.Write("doc", text);
  TextFileReader reader;
  EXPECT_TRUE(reader.Open(directory.PathOf("doc")));
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) lines.push_back(reader.ReadLine(maxLength));
  return lines;
}

TEST(TextFileReader, LineEndsAndTheEndOfTheText) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // Reading past the end gives empty lines, so three reads show where a text stops. The literal is
  // split after \x1a because the c would otherwise be taken as another hexadecimal digit.
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b", ""}},
      {"CR alone", "a\rb\r", {"a", "b", ""}},
      {"one LF after the CR only", "a\r\n\nb", {"a", "\nb", ""}},
      {"LF alone belongs to the line", "a\nb\r\nc", {"a\nb", "c", ""}},
      {"no final line end", "a\r\nlast", {"a", "last", ""}},
      {"character 26 ends the text", "a\r\nb\x1a" "c\r\nd\r\n", {"a", "b", ""}},
      {"character 26 in the skipped rest", std::string(80, 'x') + "\x1a\r\nmore\r\n", {std::string(5, 'x'), "", ""}},
      {"other control codes stay", std::string("\x01\x1b[2J\x00z", 7) + "\r\n", {std::string("\x01\x1b[2J\x00z", 7), "", ""}},
      {"empty", "", {"", "", ""}},
  };
  for (const Case& c : cases) {
    // With a limit of 5, the other 75 x's are skipped, and character 26 must be noticed while
    // skipping.
    EXPECT_EQ(ReadLines(c.text, 3, c.name == std::string("character 26 in the skipped rest") ? 5 : 76), c.lines)
        << c.name;
  }
}

TEST(TextFileReader, ALongLineIsCutAndItsRestSkippedAcrossBuffers) {
  // The line end falls on a buffer boundary: CR at its end, LF in the next.
  const std::string longLine = std::string(65535, 'y');
  EXPECT_EQ(ReadLines(longLine + "\r\nnext\r\n", 2), (std::vector<std::string>{std::string(76, 'y'), "next"}));
  const std::string huge = std::string(3 * 65536 + 17, 'z');
  EXPECT_EQ(ReadLines("first\r\n" + huge + "\rafter\r\n", 3),
            (std::vector<std::string>{"first", std::string(76, 'z'), "after"}));
}

TEST(TextFileReader, OnlyRegularFilesOpen) {
  TempDirectory directory;
  TextFileReader reader;
  EXPECT_FALSE(reader.Open(directory.PathOf("missing")));
  // A directory can be opened for reading, so refusing it takes a check of the file type.
  EXPECT_FALSE(reader.Open(directory.Path()));
  EXPECT_FALSE(reader.IsOpen());
}

}  // namespace
}  // namespace menu
