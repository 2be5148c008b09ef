#pragma once

// The fewest bytes a terminal needs to go from one screen to the next: the
// "paint the difference" floor that the renderer is measured against.
//
// It is found by search, not by rules: each row is a shortest path over
// (column, SGR state, erased stretch ahead), with every form the terminal
// offers (cursor moves CUP, VPA, CHA, CUU/CUD/CUF/CUB, RI, CR, LF and BS;
// SGR with only the parameters that change, or from a reset; ECH and EL in
// the current background; REP; rewriting cells that already show right),
// rows chained by where the cursor and the colours are left, and the whole
// frame also tried after clearing the screen, or all of it below a row,
// once in each background. Cells are written left to right within a row
// and rows from the top down. Only the forms a DrawingForms has on are
// used, with their glyphs (a line-drawing set's switches are not counted),
// and the byte cost of each sequence is taken from the renderer's own
// builders (console/terminal/ControlSequences.h): the floor
// keeps its own search, since it judges the renderer's.

#include <cstddef>
#include <optional>

#include "console/ScreenBuffer.h"
#include "console/terminal/ColourDepth.h"
#include "console/terminal/ControlSequences.h"
#include "console/terminal/DrawingForms.h"

namespace bench {

// What is known of the terminal before a frame; anything left empty (or a
// cursor coordinate of 0) is unknown.
struct KnownTerminal {
  std::optional<console::ScreenBuffer> screen;
  int cursorX = 0;
  int cursorY = 0;
  std::optional<console::Style> style;
};

// The floor, in bytes, for showing `after` with the cursor at (cursorX,
// cursorY) on an 80 x 25 terminal that is in state `before`.
std::size_t PaintFloor(console::ColourDepth depth, const console::DrawingForms& forms, const KnownTerminal& before,
                       const console::ScreenBuffer& after, int cursorX, int cursorY);

}  // namespace bench
