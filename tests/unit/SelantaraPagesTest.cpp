/*
 * Checks the text of the poem pages against a table, kRows, that records for each page its poem,
 * its heading and its line counts. The tests work at several levels: the table against itself,
 * each page against its row, each poem with its pages joined, and totals over the collection.
 * KindOf sorts a line as empty, heading, annotation or verse, and the checks on structure rest on
 * that sorting. A note that shares its line with verse counts as verse, so the two poems that end
 * this way have a list and a test of their own.
 */
#include "viewer/SelantaraPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using viewer::Page;

// The layout every page has to meet. A continuation page has no heading
// (empty word, row 0). The margin is the indentation its poem's verse lines
// most often start at.
struct PageRow {
  int page;
  // Repeated on a continuation page, so two rows can share one poem.
  int poem;
  std::string_view heading;
  int headingRow;
  int emptyAtTop;
  int nonEmpty;
  // Lines whose first non-space character is an opening parenthesis.
  int parenthesised;
  int emptyAtEnd;
  int longest;
  int margin;
};

// GoogleTest finds this through the type's namespace and uses it to print a row in failure
// messages instead of its raw bytes.
void PrintTo(const PageRow& row, std::ostream* os) {
  *os << "page " << row.page << " (poem " << row.poem << ")";
}

// Poems 7, 11, 17, 18 and 21 take two pages, so 21 poems fill 26 rows. The rows have to stay in
// page order, because LinesOfPoem joins a poem's pages in the order it meets them.
constexpr std::array<PageRow, viewer::kPageCount> kRows{{
    {1, 1, "ONE", 3, 2, 20, 1, 0, 60, 17},
    {2, 2, "TWO", 5, 4, 14, 2, 2, 72, 17},
    {3, 3, "THREE", 4, 3, 13, 2, 2, 66, 17},
    {4, 4, "FOUR", 3, 2, 16, 1, 0, 73, 18},
    {5, 5, "FIVE", 3, 2, 16, 1, 2, 69, 17},
    {6, 6, "SIX", 3, 2, 16, 0, 0, 77, 17},
    {7, 7, "SEVEN", 3, 2, 17, 0, 0, 41, 17},
    {8, 7, "", 0, 1, 14, 1, 5, 68, 17},
    {9, 8, "EIGHT", 3, 2, 19, 3, 1, 59, 17},
    {10, 9, "NINE", 4, 3, 13, 2, 4, 66, 19},
    {11, 10, "TEN", 3, 2, 17, 0, 2, 68, 17},
    {12, 11, "ELEVEN", 3, 2, 18, 0, 0, 41, 17},
    {13, 11, "", 0, 1, 7, 1, 12, 63, 17},
    {14, 12, "TWELVE", 3, 2, 18, 1, 1, 71, 17},
    {15, 13, "THIRTEEN", 3, 2, 14, 1, 2, 65, 18},
    {16, 14, "FOURTEEN", 3, 2, 12, 1, 2, 72, 17},
    {17, 15, "FIFTEEN", 3, 2, 16, 1, 1, 71, 17},
    {18, 16, "SIXTEEN", 3, 2, 17, 1, 0, 70, 17},
    {19, 17, "SEVENTEEN", 3, 2, 18, 0, 0, 55, 17},
    {20, 17, "", 0, 1, 4, 1, 14, 65, 17},
    {21, 18, "EIGHTEEN", 3, 2, 19, 0, 0, 44, 17},
    {22, 18, "", 0, 1, 7, 1, 14, 64, 17},
    {23, 19, "NINETEEN", 3, 2, 16, 1, 1, 69, 19},
    {24, 20, "TWENTY", 5, 4, 11, 2, 4, 61, 18},
    {25, 21, "TWENTY-ONE", 3, 2, 20, 0, 0, 42, 17},
    {26, 21, "", 0, 1, 6, 1, 15, 73, 17},
}};

constexpr int kPoemCount = 21;

constexpr std::array<std::string_view, kPoemCount> kNumberWords = {
    "ONE",     "TWO",       "THREE",    "FOUR",     "FIVE",   "SIX",       "SEVEN",
    "EIGHT",   "NINE",      "TEN",      "ELEVEN",   "TWELVE", "THIRTEEN",  "FOURTEEN",
    "FIFTEEN", "SIXTEEN",   "SEVENTEEN", "EIGHTEEN", "NINETEEN", "TWENTY", "TWENTY-ONE"};

constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Spaces before a heading, so its first letter is in column 22.
constexpr std::size_t kHeadingIndent = 21;

// Poems whose closing note sits at the end of their last verse line, with the
// length of that line.
constexpr int kInlineNotePoems[][2] = {{6, 77}, {10, 68}};

// Poems that close with two annotation lines; all others with a note close
// with one.
constexpr int kTwoLineClosingPoems[] = {2, 3, 8, 9, 20};

// Poem 16 has margin 17 and exactly one verse line to the left of it, at indent 14.
constexpr int kLeftOfMarginPoem = 16;
constexpr std::size_t kLeftOfMarginIndent = 14;
constexpr int kHeadNotePoem = 8;

enum class Kind { Empty, Heading, Annotation, Verse };

// Counts leading spaces. A line of spaces alone gives its full length, which is how the test for
// trailing spaces tells such a line from one with text.
std::size_t Indent(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string_view::npos ? line.size() : first;
}

// The text from column 22 on has to equal a number word whole, so a verse line at the same indent
// that merely starts with one is no heading. The size check comes first so that at least one
// character is left for the word.
bool IsHeadingText(std::string_view line) {
  if (line.size() <= kHeadingIndent || Indent(line) != kHeadingIndent) return false;
  const std::string_view word = line.substr(kHeadingIndent);
  return std::find(kNumberWords.begin(), kNumberWords.end(), word) != kNumberWords.end();
}

// The order of the checks decides. Only the first non-space character makes an annotation, so a
// verse line that ends in a note stays verse, as the last lines of poems 6 and 10 do.
Kind KindOf(std::string_view line) {
  if (line.empty()) return Kind::Empty;
  if (IsHeadingText(line)) return Kind::Heading;
  if (line[Indent(line)] == '(') return Kind::Annotation;
  return Kind::Verse;
}

// True when the text names a month followed by a year of the 1980s.
bool NamesMonthAndYear(std::string_view text) {
  for (std::string_view month : kMonths) {
    // Going on from at + 1 tries later uses of the same month when an earlier one has no year
    // after it.
    for (std::size_t at = text.find(month); at != std::string_view::npos;
         at = text.find(month, at + 1)) {
      const std::string_view rest = text.substr(at + month.size());
      // Needs a space and four digits after the month: "July 1984)" leaves " 1984)" and passes,
      // while "June 198)" leaves " 198)", whose fifth character is a parenthesis, and fails. In
      // "Mayfair 1985" the character after "May" is no space.
      if (rest.size() >= 5 && rest[0] == ' ' && rest.substr(1, 3) == "198" && rest[4] >= '0' &&
          rest[4] <= '9') {
        return true;
      }
    }
  }
  return false;
}

const Page& PageOf(const PageRow& row) { return viewer::SelantaraPages()[static_cast<std::size_t>(row.page - 1)]; }

std::string Where(const PageRow& row, std::size_t index) {
  return "page " + std::to_string(row.page) + ", row " + std::to_string(index + 1);
}

// All lines of one poem, in order, with the page row each came from.
struct PoemLine {
  // Points into kRows, so two lines are on the same page exactly when these pointers are equal.
  const PageRow* row;
  std::size_t index;
  std::string_view text;
};

std::vector<PoemLine> LinesOfPoem(int poem) {
  std::vector<PoemLine> lines;
  for (const PageRow& row : kRows) {
    if (row.poem != poem) continue;
    const Page& page = PageOf(row);
    for (std::size_t i = 0; i < page.size(); ++i) lines.push_back({&row, i, page[i]});
  }
  return lines;
}

// Each line keeps its index on the page, so tests can still see whether two lines stand directly
// under each other.
std::vector<PoemLine> NonEmptyLinesOfPoem(int poem) {
  std::vector<PoemLine> lines = LinesOfPoem(poem);
  std::erase_if(lines, [](const PoemLine& line) { return line.text.empty(); });
  return lines;
}

int MarginOf(int poem) {
  for (const PageRow& row : kRows) {
    if (row.poem == poem) return row.margin;
  }
  return -1;
}

bool Contains(const auto& list, int poem) {
  return std::find(std::begin(list), std::end(list), poem) != std::end(list);
}

bool HasInlineNote(int poem) {
  for (const auto& entry : kInlineNotePoems) {
    if (entry[0] == poem) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// The table itself: one row per page, poems in order, two-page poems marked.

TEST(SelantaraPagesTable, RowsRunThroughAllPagesAndPoemsInOrder) {
  int expectedPoem = 0;
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const PageRow& row = kRows[i];
    EXPECT_EQ(row.page, static_cast<int>(i) + 1);
    // An empty heading marks a continuation: the poem number must stay the same and the row before
    // must have a heading, which rules out a third page. The assertion on i keeps kRows[i - 1] in
    // range.
    if (row.heading.empty()) {
      EXPECT_EQ(row.poem, expectedPoem) << "continuation of page " << row.page;
      EXPECT_EQ(row.headingRow, 0);
      ASSERT_GT(i, 0u);
      EXPECT_FALSE(kRows[i - 1].heading.empty()) << "a poem spans at most two pages";
    } else {
      ++expectedPoem;
      EXPECT_EQ(row.poem, expectedPoem);
      EXPECT_EQ(row.heading, kNumberWords[static_cast<std::size_t>(row.poem - 1)]);
      EXPECT_EQ(row.headingRow, row.emptyAtTop + 1);
    }
  }
  EXPECT_EQ(expectedPoem, kPoemCount);
}

// ---------------------------------------------------------------------------
// Page by page against the table.

class SelantaraPageTest : public ::testing::TestWithParam<PageRow> {};

TEST_P(SelantaraPageTest, LinesArePrintableAsciiOfAtMost77WithoutTrailingSpaces) {
  const PageRow& row = GetParam();
  const Page& page = PageOf(row);
  for (std::size_t i = 0; i < page.size(); ++i) {
    const std::string_view line = page[i];
    EXPECT_LE(line.size(), 77u) << Where(row, i);
    // A byte of a UTF-8 sequence fails this whether char is signed or not: it is negative or above
    // 126.
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= 32 && c <= 126; }))
        << Where(row, i);
    if (!line.empty()) {
      EXPECT_NE(line.back(), ' ') << Where(row, i);
      EXPECT_LT(Indent(line), line.size()) << Where(row, i) << " is only spaces";
    }
  }
}

TEST_P(SelantaraPageTest, EmptyLinesAtTopAndAtEnd) {
  const PageRow& row = GetParam();
  const Page& page = PageOf(row);
  const auto top = std::find_if(page.begin(), page.end(), [](auto l) { return !l.empty(); });
  // Searching backwards, the distance from rbegin is the number of empty lines after the last
  // text.
  const auto end = std::find_if(page.rbegin(), page.rend(), [](auto l) { return !l.empty(); });
  EXPECT_EQ(top - page.begin(), row.emptyAtTop);
  EXPECT_EQ(end - page.rbegin(), row.emptyAtEnd);
}

TEST_P(SelantaraPageTest, NonEmptyAndParenthesisedLineCounts) {
  const PageRow& row = GetParam();
  const Page& page = PageOf(row);
  const auto nonEmpty = std::count_if(page.begin(), page.end(), [](auto l) { return !l.empty(); });
  // Page 6 expects 0 here although its last line ends in a note, since that line is verse to
  // KindOf.
  const auto parenthesised = std::count_if(
      page.begin(), page.end(), [](auto l) { return KindOf(l) == Kind::Annotation; });
  EXPECT_EQ(nonEmpty, row.nonEmpty);
  EXPECT_EQ(parenthesised, row.parenthesised);
}

TEST_P(SelantaraPageTest, LongestLine) {
  const PageRow& row = GetParam();
  const Page& page = PageOf(row);
  std::size_t longest = 0;
  for (std::string_view line : page) longest = std::max(longest, line.size());
  EXPECT_EQ(longest, static_cast<std::size_t>(row.longest));
}

TEST_P(SelantaraPageTest, HeadingOnItsRowInColumn22OrContinuationFromRow2) {
  const PageRow& row = GetParam();
  const Page& page = PageOf(row);
  std::vector<std::size_t> headingRows;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (KindOf(page[i]) == Kind::Heading) headingRows.push_back(i + 1);
  }
  if (row.heading.empty()) {
    EXPECT_TRUE(headingRows.empty()) << "continuation page " << row.page << " has a heading";
    EXPECT_TRUE(page[0].empty());
    EXPECT_FALSE(page[1].empty()) << "continuation text starts on row 2";
  } else {
    ASSERT_EQ(headingRows.size(), 1u) << "page " << row.page;
    EXPECT_EQ(headingRows[0], static_cast<std::size_t>(row.headingRow));
    EXPECT_EQ(page[static_cast<std::size_t>(row.headingRow - 1)], std::string(kHeadingIndent, ' ') + std::string(row.heading));
  }
}

TEST_P(SelantaraPageTest, VerseLinesIndentedFrom14To41) {
  const PageRow& row = GetParam();
  const Page& page = PageOf(row);
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (KindOf(page[i]) != Kind::Verse) continue;
    // The lower limit of 14 comes from the one line of poem 16; elsewhere verse starts at the
    // margin of 17 to 19 or beyond it.
    EXPECT_GE(Indent(page[i]), 14u) << Where(row, i);
    EXPECT_LE(Indent(page[i]), 41u) << Where(row, i);
  }
}

TEST_P(SelantaraPageTest, AnnotationLinesSetFarRight) {
  const PageRow& row = GetParam();
  const Page& page = PageOf(row);
  for (std::size_t i = 0; i < page.size(); ++i) {
    const std::string_view line = page[i];
    if (KindOf(line) != Kind::Annotation) continue;
    EXPECT_GE(Indent(line), 39u) << Where(row, i);
    EXPECT_LE(Indent(line), 58u) << Where(row, i);
    EXPECT_GE(line.size(), 50u) << Where(row, i);
    EXPECT_LE(line.size(), 73u) << Where(row, i);
    EXPECT_EQ(line.back(), ')') << Where(row, i) << " leaves its note open";
  }
}

INSTANTIATE_TEST_SUITE_P(AllPages, SelantaraPageTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<PageRow>& row) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs unique names; page 7 becomes Page7.
                           return "Page" + std::to_string(row.param.page);
                         });

// ---------------------------------------------------------------------------
// Poem by poem.

TEST(SelantaraPoems, EachPoemHasOneHeadingWithItsOwnNumber) {
  for (int poem = 1; poem <= kPoemCount; ++poem) {
    const std::vector<PoemLine> lines = NonEmptyLinesOfPoem(poem);
    ASSERT_FALSE(lines.empty()) << "poem " << poem;
    EXPECT_EQ(lines.front().text,
              std::string(kHeadingIndent, ' ') + std::string(kNumberWords[static_cast<std::size_t>(poem - 1)]))
        << "poem " << poem << " must open with its heading";
    // Counting over the joined pages also shows that a second page does not repeat the heading.
    const auto headings = std::count_if(lines.begin(), lines.end(), [](const PoemLine& l) {
      return KindOf(l.text) == Kind::Heading;
    });
    EXPECT_EQ(headings, 1) << "poem " << poem;
  }
}

TEST(SelantaraPoems, MarginIsTheMostCommonVerseIndentAndNoVerseStartsLeftOfIt) {
  for (int poem = 1; poem <= kPoemCount; ++poem) {
    const std::size_t margin = static_cast<std::size_t>(MarginOf(poem));
    std::map<std::size_t, int> byIndent;
    std::vector<std::size_t> leftOfMargin;
    for (const PoemLine& line : NonEmptyLinesOfPoem(poem)) {
      if (KindOf(line.text) != Kind::Verse) continue;
      const std::size_t indent = Indent(line.text);
      ++byIndent[indent];
      if (indent < margin) leftOfMargin.push_back(indent);
    }
    // Once the margin is known to be a key, byIndent[margin] below only reads; without this check
    // it could add an entry with count 0 during the loop over the map.
    ASSERT_TRUE(byIndent.count(margin)) << "poem " << poem;
    for (const auto& [indent, count] : byIndent) {
      if (indent != margin) {
        // Strictly fewer: an indent as frequent as the margin would leave the most common one
        // undecided.
        EXPECT_LT(count, byIndent[margin])
            << "poem " << poem << ": indent " << indent << " rivals the margin " << margin;
      }
    }
    EXPECT_GE(byIndent.size(), 2u) << "poem " << poem << " indents no line beyond its margin";
    if (poem == kLeftOfMarginPoem) {
      EXPECT_EQ(leftOfMargin, std::vector<std::size_t>{kLeftOfMarginIndent});
    } else {
      EXPECT_TRUE(leftOfMargin.empty()) << "poem " << poem;
    }
  }
}

TEST(SelantaraPoems, SixteenPoemsAtMargin17AndTheRestAt18Or19) {
  int at17 = 0;
  for (int poem = 1; poem <= kPoemCount; ++poem) {
    const int margin = MarginOf(poem);
    if (margin == 17) {
      ++at17;
    } else {
      EXPECT_TRUE(margin == 18 || margin == 19) << "poem " << poem << " margin " << margin;
    }
  }
  // Poems 4, 9, 13, 19 and 20 are the other five.
  EXPECT_EQ(at17, 16);
  EXPECT_EQ(MarginOf(kLeftOfMarginPoem), 17);
}

TEST(SelantaraPoems, ClosingAnnotationsEndWithAMonthAndAYear) {
  for (int poem = 1; poem <= kPoemCount; ++poem) {
    if (HasInlineNote(poem)) continue;
    const std::vector<PoemLine> lines = NonEmptyLinesOfPoem(poem);
    std::size_t closing = 0;
    // Counts annotation lines upwards from the last line. Poem 8 gives 2, not 3, because verse
    // separates its head note from the closing ones.
    while (closing < lines.size() &&
           KindOf(lines[lines.size() - 1 - closing].text) == Kind::Annotation) {
      ++closing;
    }
    const std::size_t expected = Contains(kTwoLineClosingPoems, poem) ? 2 : 1;
    EXPECT_EQ(closing, expected) << "poem " << poem;
    ASSERT_GT(closing, 0u) << "poem " << poem;
    // Leaves at least one line before the notes, so the index in the next check cannot wrap below
    // zero.
    ASSERT_LT(closing, lines.size());
    EXPECT_EQ(KindOf(lines[lines.size() - 1 - closing].text), Kind::Verse)
        << "poem " << poem << ": closing notes follow the verse";
    EXPECT_TRUE(NamesMonthAndYear(lines.back().text))
        << "poem " << poem << ": " << lines.back().text;
    // The closing lines stand together, one under the other.
    for (std::size_t k = lines.size() - closing; k + 1 < lines.size(); ++k) {
      EXPECT_EQ(lines[k].row, lines[k + 1].row) << "poem " << poem;
      EXPECT_EQ(lines[k].index + 1, lines[k + 1].index) << "poem " << poem;
    }
  }
}

TEST(SelantaraPoems, SixAndTenCloseOnTheirLastVerseLine) {
  for (const auto& [poem, length] : kInlineNotePoems) {
    const std::vector<PoemLine> lines = NonEmptyLinesOfPoem(poem);
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const PoemLine& l) {
      return KindOf(l.text) == Kind::Annotation;
    })) << "poem " << poem;
    const PoemLine& last = lines.back();
    ASSERT_EQ(KindOf(last.text), Kind::Verse) << "poem " << poem;
    EXPECT_EQ(last.text.size(), static_cast<std::size_t>(length)) << "poem " << poem;

    // Takes the last opening parenthesis, so an earlier one in the verse is not mistaken for the
    // note. What stands before it must hold verse and end in two spaces.
    const std::size_t open = last.text.rfind('(');
    ASSERT_NE(open, std::string_view::npos) << "poem " << poem;
    EXPECT_EQ(last.text.back(), ')') << "poem " << poem;
    EXPECT_TRUE(NamesMonthAndYear(last.text.substr(open))) << "poem " << poem;
    const std::string_view before = last.text.substr(0, open);
    ASSERT_GE(before.size(), 2u);
    EXPECT_EQ(before.substr(before.size() - 2), "  ") << "poem " << poem << ": no run of spaces";
    EXPECT_NE(before.find_first_not_of(' '), std::string_view::npos)
        << "poem " << poem << ": the note needs verse before it";

    // The length in kInlineNotePoems is thereby also that of the page's longest line: 77 on page 6
    // and 68 on page 11.
    for (std::string_view other : PageOf(*last.row)) {
      EXPECT_LE(other.size(), last.text.size()) << "page " << last.row->page;
    }
  }
}

TEST(SelantaraPoems, EightHasANoteUnderItsHeading) {
  const std::vector<PoemLine> lines = NonEmptyLinesOfPoem(kHeadNotePoem);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(KindOf(lines[0].text), Kind::Heading);
  // The list comes without empty lines, so only the index shows that none stood between.
  EXPECT_EQ(lines[1].index, lines[0].index + 1) << "the note stands right under the heading";
  EXPECT_EQ(KindOf(lines[1].text), Kind::Annotation);
  EXPECT_EQ(KindOf(lines[2].text), Kind::Verse);

  // No other poem has a note before its verse.
  for (int poem = 1; poem <= kPoemCount; ++poem) {
    if (poem == kHeadNotePoem) continue;
    const std::vector<PoemLine> others = NonEmptyLinesOfPoem(poem);
    ASSERT_GE(others.size(), 2u);
    EXPECT_EQ(KindOf(others[1].text), Kind::Verse) << "poem " << poem;
  }
}

TEST(SelantaraPoems, NotesOnlyAtTheEndsExceptEightsHeadNote) {
  for (int poem = 1; poem <= kPoemCount; ++poem) {
    const std::vector<PoemLine> lines = NonEmptyLinesOfPoem(poem);
    bool closingStarted = false;
    // Starts behind the heading at 0. After the first note other than the head note nothing but
    // notes may follow, across a page break too; poems 6 and 10 never set the flag.
    for (std::size_t k = 1; k < lines.size(); ++k) {
      const Kind kind = KindOf(lines[k].text);
      if (kind == Kind::Annotation && !(poem == kHeadNotePoem && k == 1)) closingStarted = true;
      if (closingStarted) {
        EXPECT_EQ(kind, Kind::Annotation) << Where(*lines[k].row, lines[k].index)
                                          << ": verse after a closing note";
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The whole collection.

TEST(SelantaraCollection, Holds378NonEmptyAnd246EmptyLines) {
  int nonEmpty = 0;
  int empty = 0;
  int headings = 0;
  int parenthesised = 0;
  for (const Page& page : viewer::SelantaraPages()) {
    for (std::string_view line : page) {
      if (line.empty()) {
        ++empty;
      } else {
        ++nonEmpty;
      }
      if (KindOf(line) == Kind::Heading) ++headings;
      if (KindOf(line) == Kind::Annotation) ++parenthesised;
    }
  }
  // 378 and 246 make 624 lines, an average of 24 for each of the 26 pages.
  EXPECT_EQ(nonEmpty, 378);
  EXPECT_EQ(empty, 246);
  EXPECT_EQ(headings, kPoemCount);
  // 19 poems have closing lines, five of them two, which makes 24; the note under the heading of
  // poem 8 is the 25th.
  EXPECT_EQ(parenthesised, 25);
}

// "(March 2001)" fails on the decade and "(in 1985)" for want of a month.
TEST(SelantaraCollection, MonthAndYearRecognition) {
  struct Case {
    std::string_view text;
    bool names;
  };
  const Case cases[] = {
      {"(Marenza, July 1984)", true},
      {"(September 1988)", true},
      {"(a letter home)", false},
      {"(July)", false},
      {"(in 1985)", false},
      {"(Mayfair 1985)", false},
      {"(March 2001)", false},
      {"(June 198)", false},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesMonthAndYear(c.text), c.names) << c.text;
}

}  // namespace
