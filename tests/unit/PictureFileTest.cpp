/*
 * Checks the reader of picture files by writing small ones into a temporary directory, reading
 * them back and comparing the result with a console screen. File builds a whole picture file from
 * a few parts, so a case can spoil one part and keep the rest well formed. A file that fails to
 * parse carries its reason in error, and comparing it with a screen returns that same text.
 */
#include "tests/support/PictureFile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDirectory.h"

namespace testing_support {
namespace {

// A picture file: `row1` as the first character row, every cell ':' but the
// first, which is `letter`, and `legend` as its legend lines.
std::string File(const std::string& row1, char letter, const std::string& legend, int rows = 25) {
  std::string text = "# a test picture\ncharacters\n" + row1 + "\n";
  for (int y = 2; y <= rows; ++y) text += "\n";
  text += "attributes\n";
  for (int y = 1; y <= rows; ++y) text += (y == 1 ? std::string(1, letter) + std::string(79, ':') : std::string(80, ':')) + "\n";
  return text + "legend\n" + legend;
}

TEST(PictureFile, ReadsTheGlyphsTheLettersAndTheLegend) {
  TempDirectory directory;
  directory.Write("frame.screen", File("╔A", 'W', ": 0x07 light grey on black\nW 0x0F white on black\n"));
  const PictureFile picture = ReadPictureFile(directory.PathOf("frame.screen"));
  ASSERT_EQ(picture.error, "");
  console::ScreenBuffer screen;
  screen.SetCell(1, 1, 201, 0x0F);
  screen.SetCell(2, 1, 'A', 0x07);
  EXPECT_EQ(PictureDifference(screen, picture), "");
  // Only the attribute changes, so a difference here shows that the letters are compared along
  // with the glyphs.
  screen.SetCell(1, 1, 201, 0x07);
  EXPECT_NE(PictureDifference(screen, picture).find("picture frame.screen: first difference at row 1, column 1"),
            std::string::npos);
}

TEST(PictureFile, AMalformedFileSaysWhyAndMatchesNoScreen) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // a part of the error
  };
  const Case cases[] = {
      {"a row missing", File("A", ':', ": 0x07\n", 24), "expected the line \"attributes\""},
      {"no legend heading", "characters\n", "the characters have fewer than 25 lines"},
      {"a bad attribute", File("A", ':', ": 0xG7\n"), "line 55 is not"},
      {"a letter twice", File("A", ':', ": 0x07\n: 0x70\n"), "line 56 is not"},
      {"no heading", "A\n", "expected the line \"characters\" at line 1"},
  };
  const console::ScreenBuffer screen;
  for (const Case& c : cases) {
    TempDirectory directory;
    directory.Write("bad.screen", c.text);
    const PictureFile picture = ReadPictureFile(directory.PathOf("bad.screen"));
    EXPECT_NE(picture.error.find(c.error), std::string::npos) << c.name << ": " << picture.error;
    EXPECT_EQ(PictureDifference(screen, picture), picture.error) << c.name;
  }
  EXPECT_NE(LoadPicture("no-such-picture").error.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace testing_support
