/*
 * Compares a screen with a picture written as text and, where they differ, builds a report to read
 * in a test log. The picture's two literals and the screen are all brought into the same form, a
 * grid of 80 x 25 short strings, so that one loop can compare them and one routine can print them.
 * The scan goes row by row and stops at the first difference, whose place is then marked in all
 * four grids. The same glyph and letter rules also serve to write a screen out as picture text.
 */
#include "tests/support/ScreenPicture.h"

#include <array>
#include <cstdio>
#include <set>

#include "console/CodePage437.h"

namespace testing_support {

namespace {

using console::kScreenHeight;
using console::kScreenWidth;

constexpr char kUnknownLetter = '?';

// One picture as cells: a glyph or a letter for each of the 80 x 25 cells,
// reached by screen column and row, both counted from 1.
struct Cells {
  // A cell is a string and not a char because a glyph can take several bytes in UTF-8.
  std::array<std::array<std::string, kScreenWidth>, kScreenHeight> rows;

  static std::size_t Index(int position) { return static_cast<std::size_t>(position - 1); }
  std::string& At(int x, int y) { return rows[Index(y)][Index(x)]; }
  const std::string& At(int x, int y) const { return rows[Index(y)][Index(x)]; }
};

std::string CellGlyph(std::uint8_t character) {
  if (character == 0) return "\u2400";    // ␀
  if (character == 255) return "\u237D";  // ⍽
  return std::string(console::Utf8Glyph(character));
}

std::string Hex(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string AttributeName(std::uint8_t attribute) {
  // The low four bits pick one of 16 text colours, the next three one of the first eight as
  // background, and the top bit is blinking. So 0x3D reads "0x3D light magenta on cyan", from 13
  // and 3.
  static constexpr std::array<const char*, 16> kColours = {
      "black", "blue",       "green",       "cyan",      "red",         "magenta",       "brown",  "light grey",
      "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"};
  std::string name = Hex(attribute) + " " + kColours[attribute & 0x0F] + " on " + kColours[(attribute >> 4) & 0x07];
  if (attribute & 0x80) name += ", blinking";
  return name;
}

char LetterOf(std::uint8_t attribute, const AttributeLegend& legend) {
  // When two entries share an attribute, the earlier one gives the letter.
  for (const AttributeLetter& entry : legend) {
    if (entry.attribute == attribute) return entry.letter;
  }
  return kUnknownLetter;
}

// Whether a cell shown with `shown` and `character` has the attribute that
// `letter` stands for, by the rule of `comparison`.
bool SameAttribute(char letter, std::uint8_t shown, std::uint8_t character, const AttributeLegend& legend,
                   CellComparison comparison) {
  // LetterOf gives '?' for every attribute the legend lacks, so without this test a '?' in a
  // picture would match any of them.
  if (letter == kUnknownLetter) return false;
  if (LetterOf(shown, legend) == letter) return true;
  const bool blank = character == 0 || character == ' ' || character == 255;
  if (comparison != CellComparison::kAsSeen || !blank) return false;
  for (const AttributeLetter& entry : legend) {
    // On a blank the text colour does not show, so the mask keeps the three background bits and
    // drops blinking too. With a letter for 0x3D, a blank shown as 0x37 passes, since both give
    // 0x30, while 0x17 gives 0x10 and fails.
    if (entry.letter == letter) return (entry.attribute & 0x70) == (shown & 0x70);
  }
  return false;
}

// A picture literal's rows: the line end that opens the raw string is dropped.
std::vector<std::string_view> Rows(std::string_view picture) {
  // Just one line end is dropped, so a blank first row survives: "\n\nab\n" gives the rows "" and
  // "ab". The last row may end with or without a line end; either way no extra empty row follows
  // it.
  if (!picture.empty() && picture.front() == '\n') picture.remove_prefix(1);
  std::vector<std::string_view> rows;
  while (!picture.empty()) {
    const std::size_t end = picture.find('\n');
    rows.push_back(picture.substr(0, end));
    if (end == std::string_view::npos) break;
    picture.remove_prefix(end + 1);
  }
  return rows;
}

// The UTF-8 sequences of a row, one a glyph.
std::vector<std::string> SplitGlyphs(std::string_view row) {
  std::vector<std::string> glyphs;
  for (const char byte : row) {
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence. "␀" is E2 90 80: the first byte opens
    // a glyph and the other two join it, making one cell.
    const bool continuation = (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
    if (continuation && !glyphs.empty()) {
      glyphs.back() += byte;
    } else {
      glyphs.emplace_back(1, byte);
    }
  }
  return glyphs;
}

// Reads a picture literal into cells; rows left short are filled with
// `filler`. Returns what is wrong with the literal, or nothing.
std::string ReadPicture(std::string_view picture, bool glyphs, const std::string& filler, Cells& cells) {
  const std::vector<std::string_view> rows = Rows(picture);
  if (rows.size() != kScreenHeight) {
    return "the picture has " + std::to_string(rows.size()) + " rows, not " + std::to_string(kScreenHeight);
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    std::vector<std::string> row;
    if (glyphs) {
      row = SplitGlyphs(rows[static_cast<std::size_t>(y)]);
    } else {
      for (const char letter : rows[static_cast<std::size_t>(y)]) row.emplace_back(1, letter);
    }
    // This must come before the resize, which would silently cut off the surplus cells.
    if (row.size() > kScreenWidth) {
      return "row " + std::to_string(y + 1) + " of the picture has " + std::to_string(row.size()) + " cells";
    }
    row.resize(kScreenWidth, filler);
    for (int x = 0; x < kScreenWidth; ++x) cells.At(x + 1, y + 1) = row[static_cast<std::size_t>(x)];
  }
  return "";
}

Cells ShownGlyphs(const console::ScreenBuffer& screen) {
  Cells cells;
  for (int y = 1; y <= kScreenHeight; ++y) {
    for (int x = 1; x <= kScreenWidth; ++x) cells.At(x, y) = CellGlyph(screen.Character(x, y));
  }
  return cells;
}

Cells ShownLetters(const console::ScreenBuffer& screen, const AttributeLegend& legend) {
  Cells cells;
  for (int y = 1; y <= kScreenHeight; ++y) {
    for (int x = 1; x <= kScreenWidth; ++x) cells.At(x, y) = std::string(1, LetterOf(screen.Attribute(x, y), legend));
  }
  return cells;
}

// One picture for the report: a column ruler, the row numbers, and the
// differing row and column marked with '>' and '^'.
std::string Show(const std::string& title, const Cells& cells, int markX, int markY) {
  // The five blanks before each ruler line match the row prefix, three digits and two signs, so
  // column 1 stands under the ruler's first digit. The upper line has the tens at columns 10, 20
  // and so on, the lower one the last digit of each column.
  std::string text = title + ":\n     ";
  for (int x = 1; x <= kScreenWidth; ++x) text += x % 10 == 0 ? static_cast<char>('0' + (x / 10) % 10) : ' ';
  text += "\n     ";
  for (int x = 1; x <= kScreenWidth; ++x) text += static_cast<char>('0' + x % 10);
  text += "\n";
  for (int y = 1; y <= kScreenHeight; ++y) {
    char number[8];
    std::snprintf(number, sizeof number, "%3d", y);
    text += number;
    text += y == markY ? " >" : " |";
    for (const std::string& cell : cells.rows[Cells::Index(y)]) text += cell;
    text += "|\n";
    // The same five blanks and markX - 1 more put the '^' right below the differing cell.
    if (y == markY) text += "     " + std::string(static_cast<std::size_t>(markX - 1), ' ') + "^\n";
  }
  return text;
}

}  // namespace

std::string CharacterPicture(const console::ScreenBuffer& screen) {
  std::string picture;
  for (int y = 1; y <= kScreenHeight; ++y) {
    std::string row;
    for (int x = 1; x <= kScreenWidth; ++x) row += CellGlyph(screen.Character(x, y));
    // In a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased. Codes 0 and 255 have visible glyphs and are kept.
    row.erase(row.find_last_not_of(' ') + 1);
    picture += row + "\n";
  }
  // There is no opening line end here. Rows() would take a blank first row for it, so put one in
  // front before using the text as a literal.
  return picture;
}

std::string AttributePicture(const console::ScreenBuffer& screen, const AttributeLegend& legend) {
  std::string picture;
  for (int y = 1; y <= kScreenHeight; ++y) {
    for (int x = 1; x <= kScreenWidth; ++x) picture += LetterOf(screen.Attribute(x, y), legend);
    picture += "\n";
  }
  return picture;
}

std::string PictureDifference(const console::ScreenBuffer& screen, const ScreenPicture& picture,
                              const AttributeLegend& legend, CellComparison comparison) {
  Cells expectedGlyphs;
  Cells expectedLetters;
  if (std::string wrong = ReadPicture(picture.characters, true, " ", expectedGlyphs); !wrong.empty()) {
    return "character picture: " + wrong;
  }
  if (std::string wrong = ReadPicture(picture.attributes, false, " ", expectedLetters); !wrong.empty()) {
    return "attribute picture: " + wrong;
  }
  const Cells shownGlyphs = ShownGlyphs(screen);
  const Cells shownLetters = ShownLetters(screen, legend);

  std::string first;
  int markX = 0;
  int markY = 0;
  // Both loops test `first`, so the scan ends at the first differing cell. The glyph is compared
  // before the attribute, and a cell that differs in both is reported for its glyph.
  for (int y = 1; y <= kScreenHeight && first.empty(); ++y) {
    for (int x = 1; x <= kScreenWidth && first.empty(); ++x) {
      const std::string& glyph = expectedGlyphs.At(x, y);
      const std::string& letter = expectedLetters.At(x, y);
      const std::uint8_t shownAttribute = screen.Attribute(x, y);
      const std::string where = "row " + std::to_string(y) + ", column " + std::to_string(x);
      if (glyph != shownGlyphs.At(x, y)) {
        first = "first difference at " + where;
        first += ": the picture has \"" + glyph + "\", the screen shows \"" + shownGlyphs.At(x, y);
        first += "\" (code " + std::to_string(screen.Character(x, y)) + ")";
      } else if (!SameAttribute(letter[0], shownAttribute, screen.Character(x, y), legend, comparison)) {
        first = "first difference at " + where;
        first += ": the picture has attribute letter '" + letter + "', the screen shows " + AttributeName(shownAttribute);
      }
      if (!first.empty()) {
        markX = x;
        markY = y;
      }
    }
  }
  if (first.empty()) return "";

  std::string report = first + "\n\n";
  report += Show("characters in the picture", expectedGlyphs, markX, markY);
  report += Show("characters on the screen", shownGlyphs, markX, markY);
  report += Show("attributes in the picture", expectedLetters, markX, markY);
  report += Show("attributes on the screen", shownLetters, markX, markY);
  report += "legend:\n";
  for (const AttributeLetter& entry : legend) report += std::string("  ") + entry.letter + " " + AttributeName(entry.attribute) + "\n";
  // The set lists each attribute missing from the legend once, in rising order, wherever on the
  // screen it occurs.
  std::set<std::uint8_t> unknown;
  for (int y = 1; y <= kScreenHeight; ++y) {
    for (int x = 1; x <= kScreenWidth; ++x) {
      if (LetterOf(screen.Attribute(x, y), legend) == kUnknownLetter) unknown.insert(screen.Attribute(x, y));
    }
  }
  for (const std::uint8_t attribute : unknown) report += "  ? " + AttributeName(attribute) + " (not in the legend)\n";
  return report;
}

}  // namespace testing_support
