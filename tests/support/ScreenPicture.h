#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/ScreenBuffer.h"

namespace testing_support {

// The whole screen as two pictures of 25 text lines, one line a row:
//
// - the characters, each cell as its code page 437 glyph in UTF-8 (a frame
//   reads as a frame), blanks at the end of a row left out; codes 0 and 255,
//   which show as blanks, are drawn as "␀" and "⍽" so they cannot pass for
//   code 32;
// - the attributes, each cell as the letter that a legend gives its
//   attribute byte, 80 letters a row; an attribute the legend lacks shows
//   as '?'.
//
// A picture literal in a test is written as a raw string that starts with a
// line end: R"(
// ...25 lines...
// )".
struct AttributeLetter {
  char letter;
  std::uint8_t attribute;
};
using AttributeLegend = std::vector<AttributeLetter>;

struct ScreenPicture {
  std::string_view characters;
  std::string_view attributes;
};

std::string CharacterPicture(const console::ScreenBuffer& screen);
std::string AttributePicture(const console::ScreenBuffer& screen, const AttributeLegend& legend);

// How cells are compared: every bit of the attribute, or only what shows,
// as for a screen read back from a terminal, which need not set the text
// colour of a blank (0, 32 or 255): there only the background counts.
enum class CellComparison { kExact, kAsSeen };

// Empty when `screen` shows `picture` cell for cell; otherwise a report with
// both pictures of both kinds, the first differing row and column marked,
// and the legend.
std::string PictureDifference(const console::ScreenBuffer& screen, const ScreenPicture& picture,
                              const AttributeLegend& legend, CellComparison comparison = CellComparison::kExact);

}  // namespace testing_support
