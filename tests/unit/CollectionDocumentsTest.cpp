// The five collections as they go on the disk: their form, and their dates
// against the viewer's island years.
#include "menu/CollectionDocuments.h"
#include "viewer/SelantaraPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr auto kDocuments = menu::kCollectionDocuments;

// DateOfNote takes a month's number from its place here, so the order matters, and a note must
// spell the name exactly like this.
constexpr std::array<std::string_view, 12> kMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// The defaulted comparison takes the members in the order they are declared, so the year must stay
// ahead of the month: December 1985 then sorts before March 1986.
struct Month {
  int year;
  int month;
  // NOLINTNEXTLINE(modernize-use-nullptr): clang-tidy 14 misreads a defaulted comparison
  auto operator<=>(const Month&) const = default;
};

// GoogleTest finds this through the namespace of Month and uses it in failure messages, where July
// 1984 reads 1984-7.
void PrintTo(const Month& date, std::ostream* os) { *os << date.year << "-" << date.month; }

// The poet is on the island from the viewer's first poem to its twentieth,
// the voyage out and the voyage home. No poem of the collections can be
// written at home in between.
constexpr Month kStayBegins{1984, 7};
constexpr Month kStayEnds{1986, 3};

std::string ReadDocument(std::string_view name) {
  // Binary mode hands over CR and LF as they are stored, which the form checks depend on. A file
  // that does not open fails the test but lets it go on, with empty text.
  std::ifstream in(std::string(DISK_DIR) + "/" + std::string(name), std::ios::binary);
  EXPECT_TRUE(in.is_open()) << name;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The lines of a document whose every line ends in CR LF.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Text after the last CR LF is not returned: "a\r\nb" gives just "a". Two line ends in a row
  // give an empty line, so the indexes still match the document's line numbers.
  for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A poem's closing note, set to the right: "(Place, Month Year)".
std::optional<Month> DateOfNote(std::string_view line) {
  // The parenthesis must be the first thing after the indent, which keeps out verse that ends in a
  // bracketed date. An empty or blank line stops at npos, before line.back() is reached.
  const std::size_t open = line.find_first_not_of(' ');
  if (open == std::string_view::npos || line[open] != '(' || line.back() != ')') return std::nullopt;
  const std::string_view inside = line.substr(open + 1, line.size() - open - 2);
  // Searching from the right lets the place itself hold commas.
  const std::size_t comma = inside.rfind(", ");
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view monthAndYear = inside.substr(comma + 2);
  const std::size_t space = monthAndYear.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto month = std::find(kMonths.begin(), kMonths.end(), monthAndYear.substr(0, space));
  const std::string_view year = monthAndYear.substr(space + 1);
  // Four digits and nothing else are let through, so stoi below cannot throw; "May 87" is turned
  // away here.
  if (month == kMonths.end() || year.size() != 4 ||
      !std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // Months count from 1: May is at index 4 and becomes 5.
  return Month{std::stoi(std::string(year)), static_cast<int>(month - kMonths.begin()) + 1};
}

// A poem's title: six spaces, then capitals.
bool IsTitle(std::string_view line) {
  // The indent is exactly six, so the end mark, centred further in, is no title. Dated notes fail
  // too, as their month names have small letters. The size check comes first because line[6] is
  // read after it.
  return line.size() > 6 && line.substr(0, 6) == "      " && line[6] != ' ' &&
         std::none_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Gives the first dated note on the page; any later one is not looked at.
std::optional<Month> DateOnPage(const viewer::Page& page) {
  for (std::string_view line : page) {
    if (const std::optional<Month> date = DateOfNote(line)) return date;
  }
  return std::nullopt;
}

TEST(CollectionDocuments, AreCrLfLinesOfAtMost76PrintableCharacters) {
  for (std::string_view name : kDocuments) {
    const std::string text = ReadDocument(name);
    // Stops here on shorter text, since size() - 2 would wrap round and substr would throw.
    ASSERT_GE(text.size(), 2u) << name;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << name << " ends without a line end";
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Unsigned, so that a byte above 127 is reported as its code and not as a negative number.
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '\r') {
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << name << ": CR alone at byte " << i;
      } else if (c == '\n') {
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << name << ": LF alone at byte " << i;
      } else {
        EXPECT_TRUE(c >= 32 && c <= 126) << name << ": code " << int(c) << " at byte " << i;
      }
    }
    const std::vector<std::string> lines = LinesOf(text);
    // LinesOf has already cut off the CR LF, so the 76 columns count the text alone.
    for (std::size_t n = 0; n < lines.size(); ++n) {
      EXPECT_LE(lines[n].size(), 76u) << name << " line " << n + 1;
    }
  }
}

TEST(CollectionDocuments, DateNotesAreRead) {
  struct Case {
    std::string_view line;
    std::optional<Month> date;
  };
  const Case cases[] = {
      {"                                          (Tamsford, May 1980)", Month{1980, 5}},
      {"                    (On the night train, January 1987)", Month{1987, 1}},
      {"(Over the Atlantic, April 1988)", Month{1988, 4}},
      {"                                                  (a letter home)", std::nullopt},
      {"(Mayfair 1985)", std::nullopt},
      {"(Kaldesund, Smarch 1987)", std::nullopt},
      {"(Kaldesund, May 87)", std::nullopt},
      {"(Kaldesund, May 1987", std::nullopt},
      {"        a line of verse (Kaldesund, May 1987)", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DateOfNote(c.line), c.date) << "\"" << c.line << "\"";
}

// Without this the calendar check below could pass by reading no dates.
TEST(CollectionDocuments, EveryPoemClosesWithOneDatedNote) {
  for (std::string_view name : kDocuments) {
    const std::vector<std::string> lines = LinesOf(ReadDocument(name));
    int poems = 0;
    int notesInPoem = 0;
    std::string title;
    for (const std::string& line : lines) {
      if (IsTitle(line)) {
        // A title closes the poem before it, whose notes are counted up by now; the first title
        // has none before it.
        if (poems > 0) {
          EXPECT_EQ(notesInPoem, 1) << name << ": " << title;
        }
        ++poems;
        notesInPoem = 0;
        title = line;
      } else if (DateOfNote(line)) {
        EXPECT_GT(poems, 0) << name << ": a note before the first poem";
        ++notesInPoem;
      }
    }
    // No title follows the last poem, so its count is checked after the loop.
    EXPECT_EQ(notesInPoem, 1) << name << ": " << title;
    EXPECT_GT(poems, 0) << name;
  }
}

// The last line of every book is its end mark, centred in the reading
// window's 77 columns.
TEST(CollectionDocuments, EachBookEndsWithItsCentredEndMark) {
  for (std::string_view name : kDocuments) {
    const std::vector<std::string> lines = LinesOf(ReadDocument(name));
    ASSERT_FALSE(lines.empty()) << name;
    const std::string& last = lines.back();
    const std::size_t indent = last.find_first_not_of(' ');
    ASSERT_NE(indent, std::string::npos) << name << " ends on a blank line";
    EXPECT_EQ(last.substr(indent), "E N D") << name;
    // With five characters in the mark, the indent has to be 36: 2 * 36 + 5 = 77.
    EXPECT_EQ(2 * indent + std::string_view("E N D").size(), 77u) << name << ": not centred";
  }
}

// Ties the two constants above to the viewer's pages, so that a date changed on one side alone
// fails here and the check below cannot go on using stale years.
TEST(CollectionDocuments, TheIslandYearsAreTheViewersOwn) {
  const auto& pages = viewer::SelantaraPages();
  EXPECT_EQ(DateOnPage(pages.front()), kStayBegins) << "the arrival, ONE";
  EXPECT_EQ(DateOnPage(pages[23]), kStayEnds) << "the departure, TWENTY";
}

TEST(CollectionDocuments, NoPoemIsDatedAtHomeWhileThePoetIsOnTheIsland) {
  for (std::string_view name : kDocuments) {
    const std::vector<std::string> lines = LinesOf(ReadDocument(name));
    for (std::size_t n = 0; n < lines.size(); ++n) {
      const std::optional<Month> date = DateOfNote(lines[n]);
      if (!date) continue;
      // Both ends belong to the stay: a note of July 1984 or March 1986 fails, while June 1984 and
      // April 1986 pass.
      EXPECT_FALSE(kStayBegins <= *date && *date <= kStayEnds) << name << " line " << n + 1 << ":" << lines[n];
    }
  }
}

}  // namespace
