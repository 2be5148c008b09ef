#include "tests/support/PictureFile.h"

#include <charconv>
#include <fstream>
#include <vector>

namespace testing_support {

namespace {

constexpr int kRows = console::kScreenHeight;

// std::getline drops the '\n' but keeps a '\r', so the headings match only in a file with plain
// line ends.
std::vector<std::string> LinesOf(std::istream& in) {
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The 25 lines after the line `heading`, which must stand at `at`, as a
// picture literal. Moves `at` past them.
bool TakeSection(const std::vector<std::string>& lines, std::size_t& at, std::string_view heading,
                 std::string& section, std::string& error) {
  if (at >= lines.size() || lines[at] != heading) {
    error = "expected the line \"" + std::string(heading) + "\" at line " + std::to_string(at + 1);
    return false;
  }
  ++at;
  if (lines.size() - at < kRows) {
    error = "the " + std::string(heading) + " have fewer than " + std::to_string(kRows) + " lines";
    return false;
  }
  // In the form of a picture literal, which opens with a line end. Built
  // by appending characters: GCC 12 at -O3 misreads a literal assigned to
  // the section as an overlapping copy (-Wrestrict).
  section.assign(1, '\n');
  for (int row = 0; row < kRows; ++row, ++at) section.append(lines[at]).push_back('\n');
  return true;
}

// One legend line: "L 0xNN words...", for a letter not yet in the legend.
bool ReadLegendLine(const std::string& line, AttributeLegend& legend) {
  // The size test must come first, as it makes the reads up to line[5] valid. It also refuses an
  // empty line within or after the legend.
  if (line.size() < 6 || line[1] != ' ' || line.compare(2, 2, "0x") != 0) return false;
  for (const AttributeLetter& entry : legend) {
    if (entry.letter == line[0]) return false;
  }
  if (line.size() > 6 && line[6] != ' ') return false;
  std::uint8_t attribute = 0;
  const char* digits = line.data() + 4;
  const auto [end, failure] = std::from_chars(digits, digits + 2, attribute, 16);
  // Both digits must be used up: for "0x3G" the parse stops after the 3, short of digits + 2, and
  // the line is refused.
  if (failure != std::errc() || end != digits + 2) return false;
  legend.push_back({line[0], attribute});
  return true;
}

}  // namespace

PictureFile LoadPicture(std::string_view name) {
  return ReadPictureFile(std::string(PICTURES_DIR) + "/" + std::string(name) + ".screen");
}

PictureFile ReadPictureFile(const std::string& path) {
  PictureFile picture;
  const std::size_t slash = path.rfind('/');
  picture.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  std::ifstream in(path);
  if (!in) {
    picture.error = "cannot read " + path;
    return picture;
  }
  const std::vector<std::string> lines = LinesOf(in);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind('#', 0) == 0) ++at;
  if (!TakeSection(lines, at, "characters", picture.characters, picture.error) ||
      !TakeSection(lines, at, "attributes", picture.attributes, picture.error)) {
    picture.error = path + ": " + picture.error;
    return picture;
  }
  if (at >= lines.size() || lines[at] != "legend") {
    picture.error = path + ": expected the line \"legend\" at line " + std::to_string(at + 1);
    return picture;
  }
  for (++at; at < lines.size(); ++at) {
    if (!ReadLegendLine(lines[at], picture.legend)) {
      picture.error = path + ": line " + std::to_string(at + 1) + " is not \"L 0xNN name\" for a new letter L";
      return picture;
    }
  }
  return picture;
}

std::string PictureDifference(const console::ScreenBuffer& screen, const PictureFile& picture,
                              CellComparison comparison) {
  if (!picture.error.empty()) return picture.error;
  const std::string difference = PictureDifference(screen, picture.Picture(), picture.legend, comparison);
  if (difference.empty()) return "";
  return "picture " + picture.name + ": " + difference;
}

}  // namespace testing_support
