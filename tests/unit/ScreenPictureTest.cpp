/*
 * Checks how a console screen is compared with a picture made of two texts, one of characters and
 * one of attribute letters that a legend maps to attribute bytes. Characters and Attributes build
 * these texts for a blank light-grey screen with one row or one cell altered. PictureDifference
 * returns an empty string for a match, or a report that opens with the first thing found wrong.
 */
#include "tests/support/ScreenPicture.h"

#include <gtest/gtest.h>

#include <string>

namespace testing_support {
namespace {

const AttributeLegend kLegend = {{':', 0x07}, {'W', 0x0F}};

// A blank light-grey screen's pictures, with `row3` as the third character row.
std::string Characters(const std::string& row3) {
  // The first newline only opens the picture and is not a row: two empty rows follow it, then
  // row3, then 22 more, 25 in all. A row may stop short of column 80; the cells after it count as
  // blanks.
  std::string picture = "\n\n\n" + row3 + "\n";
  for (int y = 4; y <= 25; ++y) picture += "\n";
  return picture;
}
// Columns and rows count from 1, so markedY 0 marks nothing and gives a picture of ':' alone.
std::string Attributes(int markedX = 0, int markedY = 0, char letter = 'W') {
  std::string picture = "\n";
  for (int y = 1; y <= 25; ++y) {
    std::string row(80, ':');
    if (y == markedY) row[static_cast<std::size_t>(markedX - 1)] = letter;
    picture += row + "\n";
  }
  return picture;
}

TEST(ScreenPicture, EveryCellCountsAndTheFirstDifferenceIsNamed) {
  console::ScreenBuffer screen;
  screen.SetCell(5, 3, 201, 0x0F);
  screen.SetCell(6, 3, 'A', 0x07);
  const std::string characters = Characters("    ╔A");
  EXPECT_EQ(PictureDifference(screen, {characters, Attributes(5, 3)}, kLegend), "");

  struct Case {
    const char* name;
    std::string characters, attributes;
    std::string firstLine;  // of the report
  };
  // In the stray attribute case the mark sits at column 6, which makes both columns 5 and 6 wrong;
  // column 5 comes first and is the one reported.
  const Case cases[] = {
      {"a stray character", Characters("    ╔B"), Attributes(5, 3),
       "first difference at row 3, column 6: the picture has \"B\", the screen shows \"A\" (code 65)"},
      {"a stray attribute", characters, Attributes(6, 3),
       "first difference at row 3, column 5: the picture has attribute letter ':', the screen shows 0x0F white "
       "on black"},
      {"'?' matches nothing", characters, Attributes(5, 3, '?'),
       "first difference at row 3, column 5: the picture has attribute letter '?', the screen shows 0x0F white "
       "on black"},
      {"a row too long", Characters(std::string(81, 'x')), Attributes(5, 3),
       "character picture: row 3 of the picture has 81 cells"},
      {"a row missing", "\n", Attributes(5, 3), "character picture: the picture has 0 rows, not 25"},
  };
  for (const Case& c : cases) {
    const std::string report = PictureDifference(screen, {c.characters, c.attributes}, kLegend);
    EXPECT_EQ(report.substr(0, report.find('\n')), c.firstLine) << c.name;
  }
}

// As seen, a blank's text colour does not count, its background does, and
// every other cell counts whole.
TEST(ScreenPicture, AsSeenABlanksTextColourDoesNotCount) {
  const AttributeLegend legend = {{':', 0x07}, {'r', 0x47}};
  struct Case {
    const char* name;
    std::uint8_t character, attribute;
    bool exactMatch, asSeenMatch;
  };
  const Case cases[] = {
      {"a blank in another text colour", ' ', 0x0F, false, true},
      {"a code 0 in another text colour", 0, 0x0E, false, true},
      {"a code 255 blinking", 255, 0x87, false, true},
      {"a blank on another background", ' ', 0x47, false, false},
      {"a letter in another text colour", 'A', 0x0F, false, false},
      {"a letter as pictured", 'A', 0x07, true, true},
  };
  const std::string attributes = Attributes();
  for (const Case& c : cases) {
    console::ScreenBuffer screen;
    screen.SetCell(1, 1, c.character, c.attribute);
    std::string characters = "\n";
    // Codes 0 and 255 look blank, so the picture names them by symbols of their own; a space needs
    // nothing, as a short row ends in blanks.
    characters += c.character == 'A' ? "A" : c.character == 0 ? "\u2400" : c.character == 255 ? "\u237D" : "";
    // The first newline ends row 1 and the other 24 are empty rows.
    characters.append(25, '\n');
    const ScreenPicture picture = {characters, attributes};
    EXPECT_EQ(PictureDifference(screen, picture, legend).empty(), c.exactMatch) << c.name;
    EXPECT_EQ(PictureDifference(screen, picture, legend, CellComparison::kAsSeen).empty(), c.asSeenMatch) << c.name;
  }
}

TEST(ScreenPicture, AttributesShowAsTheirLegendLettersAndUnknownOnesAsQuestionMarks) {
  console::ScreenBuffer screen;
  screen.SetCell(1, 1, ' ', 0x0F);
  screen.SetCell(2, 1, ' ', 0x1E);
  const std::string picture = AttributePicture(screen, kLegend);
  // Each row is 80 letters and a newline, 81 bytes; 0x1E has no letter in the legend.
  EXPECT_EQ(picture.substr(0, 81), "W?" + std::string(78, ':') + "\n");
  EXPECT_EQ(picture.size(), 25u * 81u);
}

TEST(ScreenPicture, CodesThatShowAsBlanksAreToldApart) {
  console::ScreenBuffer screen;
  screen.SetCell(1, 1, 0, 0x07);
  screen.SetCell(2, 1, 255, 0x07);
  EXPECT_EQ(CharacterPicture(screen).substr(0, CharacterPicture(screen).find('\n')), "\u2400\u237D");
  EXPECT_NE(PictureDifference(screen, {Characters(""), Attributes()}, kLegend), "");
}

}  // namespace
}  // namespace testing_support
