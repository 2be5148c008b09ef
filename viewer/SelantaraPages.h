#pragma once

#include <array>
#include <string_view>

namespace viewer {

inline constexpr int kPageCount = 26;
inline constexpr int kLinesPerPage = 24;

// One screen of the collection: 24 lines of printable ASCII, no trailing
// spaces; indentation is leading spaces inside the text.
using Page = std::array<std::string_view, kLinesPerPage>;

// The 21 poems of the Selantara collection on their 26 pages, in order.
const std::array<Page, kPageCount>& SelantaraPages();

}  // namespace viewer
