#pragma once

#include <algorithm>
#include <climits>
#include <string>

#include "console/ScreenBuffer.h"
#include "console/terminal/ControlSequences.h"
#include "console/terminal/DrawingCosts.h"
#include "console/terminal/DrawingForms.h"

namespace console {

inline constexpr int kEnd = kScreenWidth + 1;  // the column after the last: "nothing left to do"
inline constexpr int kUnreachable = INT_MAX / 4;

// The terminal a frame is searched for, and the frame: the forms and what
// they cost, where the screen sits on the terminal, what lies around it.
// Positions are screen cells, counted from 1; 0 is unknown.
struct SearchTerminal {
  const DrawingForms& forms;
  const DrawingCosts& costs;
  const ScreenBuffer& after;  // the frame
  int originX = 0;            // the screen's place on the terminal, less one
  int originY = 0;
  bool sizeKnown = false;
  bool surroundRight = false;   // the terminal goes on right of the screen
  bool surroundAround = false;  // the terminal has cells outside the screen
  int surroundBackground = 0;   // which must stay black

  CursorMoveForms MoveForms() const { return {forms.canMoveToColumn, forms.canMoveToRow}; }
  // No move between screen cells takes more: cursor addressing of the last.
  int LongestMove() const { return CursorMoveLength({}, 0, 0, kScreenWidth + originX, kScreenHeight + originY); }
  int MoveLength(int fromX, int fromY, int toX, int toY) const {
    return CursorMoveLength(MoveForms(), fromX == 0 ? 0 : fromX + originX, fromY == 0 ? 0 : fromY + originY,
                            toX + originX, toY + originY);
  }
  int AlongRow(int fromX, int toX, int y) const {
    return AlongRowLength(MoveForms(), fromX == 0 ? 0 : fromX + originX, toX + originX, y + originY);
  }
  void AppendMove(std::string& out, int fromX, int fromY, int toX, int toY) const {
    AppendCursorMove(out, MoveForms(), fromX == 0 ? 0 : fromX + originX, fromY == 0 ? 0 : fromY + originY,
                     toX + originX, toY + originY);
  }

  // The erase of the cells from x up to `end` in `background`: its length,
  // kUnreachable where there is none. Erasing to the row's end erases the
  // black right of the screen too, which only that colour may do.
  bool ErasesToRowEnd(int end, int background) const {
    return end == kEnd && forms.canEraseToRowEnd && (!surroundRight || background == surroundBackground);
  }
  int EraseLength(int x, int end, int background) const {
    int length = forms.canEraseCharacters ? WithCountLength(end - x) : kUnreachable;
    if (ErasesToRowEnd(end, background)) length = std::min(length, static_cast<int>(kEraseToRowEnd.size()));
    return length;
  }
  void AppendErase(std::string& out, int x, int end, int background) const {
    const bool characters = forms.canEraseCharacters;
    if (ErasesToRowEnd(end, background) && (!characters || WithCountLength(end - x) > 3)) {
      out += kEraseToRowEnd;
    } else if (characters) {
      AppendWithCount(out, end - x, 'X');
    }
  }

  // Whether the screen, or all of it below a row, may be cleared in
  // `background`: around the screen the terminal must stay black.
  bool CanClear(int background) const {
    Style style;
    style.background = background;
    return forms.canEraseBelow && costs.Erasable(style) && (!surroundAround || background == surroundBackground);
  }
};

// A way through the frame as far as the end of a row: where it leaves the
// cursor (0 unknown) and the pen (as Pen::Key), the bytes it has cost, and
// its steps (the index of its last in the trail, -1 for none).
struct Entry {
  int x = 0;
  int y = 0;
  int pen = 0;
  int cost = 0;
  int trail = -1;
};

}  // namespace console
