#pragma once

#include <optional>
#include <string>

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

// The shortest bytes that move the cursor from (fromX, fromY) to (toX,
// toY), terminal cells counted from 1; a coordinate of 0 is unknown. The
// target must lie on the terminal, so that line feeds never scroll.
std::string CursorMove(const CursorMoveForms& forms, int fromX, int fromY, int toX, int toY);

// The shortest SGR sequence from the state `from` (nothing: unknown, so
// only a form that starts with a reset will do) to `to`: only the
// parameters that change, or a reset and what is on, whichever is shorter.
std::string StyleChange(ColourDepth depth, const std::optional<Style>& from, const Style& to);

// "CSI n <final>", n left out when it is 1, the default.
std::string WithCount(int count, char final);

}  // namespace console
