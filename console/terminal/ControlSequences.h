#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/ColourDepth.h"

namespace console {

// The SGR state of a terminal: how it draws the next character.
struct Style {
  int foreground = -1;  // depth-specific colour number, -1 the terminal's default
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Style&) const = default;
};

// The cursor movements a terminal offers beyond cursor addressing (CUP,
// CR, relative moves, line feed, backspace and reverse index are taken as
// given).
struct CursorMoveForms {
  bool canMoveToColumn = false;  // "CSI n G" (terminfo's hpa)
  bool canMoveToRow = false;     // "CSI n d" (terminfo's vpa)
};

// Each sequence comes as a builder that appends it to `out` and as its
// length alone, for a search that weighs many before it writes one; the
// two always agree.

// The shortest bytes that move the cursor from (fromX, fromY) to (toX,
// toY), terminal cells counted from 1; a coordinate of 0 is unknown. The
// target must lie on the terminal, so that line feeds never scroll.
void AppendCursorMove(std::string& out, const CursorMoveForms& forms, int fromX, int fromY, int toX, int toY);
int CursorMoveLength(const CursorMoveForms& forms, int fromX, int fromY, int toX, int toY);

// The shortest SGR sequence from the state `from` (nothing: unknown, so
// only a form that starts with a reset will do) to `to`: only the
// parameters that change, or a reset and what is on, whichever is shorter.
void AppendStyleChange(std::string& out, ColourDepth depth, const std::optional<Style>& from, const Style& to);
int StyleChangeLength(ColourDepth depth, const std::optional<Style>& from, const Style& to);

// "CSI n <final>", n left out when it is 1, the default: the erase of n
// characters (X), a repeat (b), the relative moves.
void AppendWithCount(std::string& out, int count, char final);
inline int DecimalDigits(int number) {
  if (number < 10) return 1;
  if (number < 100) return 2;
  int digits = 3;
  for (number /= 1000; number > 0; number /= 10) ++digits;
  return digits;
}
inline int WithCountLength(int count) { return 3 + (count == 1 ? 0 : DecimalDigits(count)); }

// The length of the shortest move within row `y` (known) from column
// fromX (0 unknown) to toX: the same as CursorMoveLength's, worked out
// quicker, as a search asks for it at every turn.
inline int AlongRowLength(const CursorMoveForms& forms, int fromX, int toX, int y) {
  if (fromX == toX) return 0;
  // Forwards, "CSI n C" is never beaten: no other form takes fewer bytes.
  if (fromX != 0 && toX > fromX) return WithCountLength(toX - fromX);
  int horizontal = 1 + (toX != 1 ? WithCountLength(toX - 1) : 0);  // CR, then right
  if (forms.canMoveToColumn) horizontal = std::min(horizontal, WithCountLength(toX));
  if (fromX != 0) {
    const int distance = toX - fromX;
    horizontal = std::min(horizontal, WithCountLength(distance > 0 ? distance : -distance));
    if (distance < 0) horizontal = std::min(horizontal, -distance);  // backspaces
  }
  const int position = 3 + (y != 1 || toX != 1 ? DecimalDigits(y) : 0) + (toX != 1 ? 1 + DecimalDigits(toX) : 0);
  return std::min(horizontal, position);
}

// The erases that take no count.
inline constexpr std::string_view kEraseToRowEnd = "\x1b[K";
inline constexpr std::string_view kEraseBelow = "\x1b[J";
inline constexpr std::string_view kClearScreen = "\x1b[2J";

// The same as strings, where a caller wants one.
std::string CursorMove(const CursorMoveForms& forms, int fromX, int fromY, int toX, int toY);
std::string StyleChange(ColourDepth depth, const std::optional<Style>& from, const Style& to);
std::string WithCount(int count, char final);

}  // namespace console
