#pragma once

#include <string>

#include "console/ScreenBuffer.h"

namespace testing_support {

// The characters of row y from column x1 to x2, as a plain string.
inline std::string RowText(const console::ScreenBuffer& screen, int y, int x1 = 1,
                           int x2 = console::kScreenWidth) {
  std::string text;
  for (int x = x1; x <= x2; ++x) text += static_cast<char>(screen.Character(x, y));
  return text;
}

// True when every cell from x1 to x2 of row y has `attribute`.
inline bool RowHasAttribute(const console::ScreenBuffer& screen, int y, int x1, int x2, int attribute) {
  for (int x = x1; x <= x2; ++x) {
    if (screen.Attribute(x, y) != attribute) return false;
  }
  return true;
}

}  // namespace testing_support
