#include "menu/SettingsFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDirectory.h"

namespace menu {
namespace {

using testing_support::TempDirectory;

TEST(SettingsReader, AcceptsWhatTheFormatAllows) {
  struct Case {
    const char* name;
    std::string text;
    int answer, background, print;
  };
  const Case cases[] = {
      {"as written after N", "N\r\n0\r\n15\r\n", 'N', 0, 15},
      {"as written after Y", "Y\r\n4\r\n14\r\n", 'Y', 4, 14},
      {"blank lines before a number", "Y\r\n\r\n4\r\n14\r\n", 'Y', 4, 14},
      {"two numbers on one line", "Y\r\n4 14\r\n", 'Y', 4, 0},
      {"values beyond 15 are kept", "Y\r\n9\r\n30\r\n", 'Y', 9, 30},
      {"an empty file", "", 26, 0, 0},
      {"hexadecimal", "Y\r\n$F\r\n$1a\r\n", 'Y', 15, 26},
      {"a plus sign", "Y\r\n+7\r\n-3\r\n", 'Y', 7, -3},
      {"beyond 16 bits: the low 16 bits", "Y\r\n70000\r\n2147483647\r\n", 'Y', 4464, -1},
      {"the lowest 32-bit number", "Y\r\n-2147483648\r\n1\r\n", 'Y', 0, 1},
      {"beyond 32 bits: not a number, nor any after it", "Y\r\n3000000000\r\n5\r\n", 'Y', 0, 0},
      {"a word", "Y\r\nblue\r\n5\r\n", 'Y', 0, 0},
      {"digits then letters", "Y\r\n12x\r\n5\r\n", 'Y', 0, 0},
      {"a sign alone", "Y\r\n-\r\n5\r\n", 'Y', 0, 0},
      {"a dollar alone", "Y\r\n4\r\n$\r\n", 'Y', 4, 0},
      {"cut after the first line", "Y\r\n", 'Y', 0, 0},
      {"no line ends at all", "Y", 'Y', 0, 0},
      {"character 26 inside", "Y\r\n4\x1a\r\n14\r\n", 'Y', 4, 0},
      {"character 26 first", "\x1aY\r\n4\r\n14\r\n", 26, 0, 0},
      {"the answer is the first character only", "yes please\r\n 7 \r\n\t12\r\n", 'y', 7, 12},
      {"any character is an answer", "Q\r\n1\r\n2\r\n", 'Q', 1, 2},
      {"CR alone ends lines", "Y\r4\r14\r", 'Y', 4, 14},
      {"control codes before a number", std::string("Y\r\n\x01\x02\t 5\r\n\x00 6", 15), 'Y', 5, 6},
      {"an empty first line", "\r\n4\r\n14\r\n", '\r', 4, 14},
  };
  for (const Case& c : cases) {
    StringTextSource text(c.text);
    const SettingsState settings = ReadSettings(text);
    EXPECT_EQ(static_cast<unsigned char>(settings.colourScreenAnswer), c.answer) << c.name;
    EXPECT_EQ(settings.backgroundColour, c.background) << c.name;
    EXPECT_EQ(settings.printColour, c.print) << c.name;
  }
}

TEST(SettingsWriter, WritesThreeLinesWithCrLfAndNothingAfter) {
  EXPECT_EQ(FormatSettings({'N', 0, 15}), std::string("N\r\n0\r\n15\r\n"));
  EXPECT_EQ(FormatSettings({'Y', 12, 3}), std::string("Y\r\n12\r\n3\r\n"));
  TempDirectory directory;
  ASSERT_TRUE(WriteSettingsFile(directory.PathOf("Lyrix.INI"), {'N', 0, 15}));
  const std::string bytes = directory.Read("Lyrix.INI");
  EXPECT_EQ(bytes, std::string({78, 13, 10, 48, 13, 10, 49, 53, 13, 10}));
  EXPECT_FALSE(directory.Exists("Lyrix.INI.new"));
}

TEST(SettingsWriter, AFailedWriteLeavesThePreviousFileWhole) {
  TempDirectory directory;
  directory.Write("Lyrix.INI", "Y\r\n4\r\n14\r\n");
  // Something that cannot be replaced stands where the new file would go.
  std::filesystem::create_directory(directory.PathOf("Lyrix.INI.new"));
  EXPECT_FALSE(WriteSettingsFile(directory.PathOf("Lyrix.INI"), {'N', 0, 15}));
  EXPECT_EQ(directory.Read("Lyrix.INI"), "Y\r\n4\r\n14\r\n");
}

TEST(SettingsWriter, WhatIsNotARegularFileIsNotReplaced) {
  TempDirectory directory;
  std::filesystem::create_directory(directory.PathOf("Lyrix.INI"));
  EXPECT_FALSE(WriteSettingsFile(directory.PathOf("Lyrix.INI"), {'N', 0, 15}));
  EXPECT_TRUE(std::filesystem::is_directory(directory.PathOf("Lyrix.INI")));
  EXPECT_FALSE(directory.Exists("Lyrix.INI.new"));
}

}  // namespace
}  // namespace menu
