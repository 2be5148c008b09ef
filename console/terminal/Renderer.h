#pragma once

#include <optional>
#include <string>

#include "console/ScreenBuffer.h"
#include "console/terminal/ColourDepth.h"
#include "console/terminal/ControlSequences.h"
#include "console/terminal/DrawingCosts.h"
#include "console/terminal/DrawingForms.h"
#include "console/terminal/FrameSearch.h"

namespace console {

// Turns frames of cells into the bytes that bring a terminal from what it
// shows to the new frame, as few as it can find: each row is a shortest
// path through the forms the terminal offers (writing cells, rewriting
// ones that already show right, erasing runs of blanks, repeating a
// character, every kind of cursor move, SGR changes of only what differs),
// and the whole frame is also tried after clearing the screen, or the rest
// of it from a row, in its most common background. Nothing at all is sent
// for an unchanged frame. It assumes autowrap is off, so writing the last
// column never scrolls.
//
// In a terminal larger than the screen the screen sits in the middle and
// the rest of the terminal is black, as around a monitor's picture.
class Renderer {
 public:
  explicit Renderer(ColourDepth depth, DrawingForms forms = {});

  // Appends to `out` the bytes for `screen` with the cursor at the screen
  // cell (cursorX, cursorY).
  void Render(const ScreenBuffer& screen, int cursorX, int cursorY, std::string& out);

  // The terminal's contents are unknown (start, resume, resize, a program
  // that ran in between): the next frame is drawn whole.
  void Invalidate() { shownValid_ = false; }

  // The forms the terminal has been found to have; the next frame is drawn
  // whole with them.
  void SetForms(DrawingForms forms);
  const DrawingForms& Forms() const { return forms_; }

  // The terminal's size, at least the screen's; the next frame is drawn
  // whole, centred.
  void SetTerminalSize(int columns, int rows);

  // How the terminal draws a cell of a given attribute at this depth.
  using Style = console::Style;
  Style StyleOf(std::uint8_t attribute) const { return costs_.StyleOf(attribute); }
  // The SGR state the terminal is left in by what was rendered so far.
  const Style& TerminalStyle() const { return style_; }

  // The terminal's own position of a screen cell.
  int TerminalColumn(int x) const { return x + originX_; }
  int TerminalRow(int y) const { return y + originY_; }

 private:
  // What is needed to draw the frame's cells before its rows: a reset,
  // the normal character set, and for a larger terminal without erasing in
  // colour, its black surround written out.
  void StartOver(std::optional<Style>& style, std::string& out);

  ColourDepth depth_;
  DrawingForms forms_;
  DrawingCosts costs_;  // of forms_, worked out when they are set
  int columns_ = kScreenWidth;  // the terminal's size
  int rows_ = kScreenHeight;
  int originX_ = 0;  // where the screen starts on it, less one
  int originY_ = 0;
  bool sizeKnown_ = false;
  ScreenBuffer shown_;       // what the terminal shows now, when valid
  bool shownValid_ = false;
  Style style_;              // the terminal's current SGR state, known once a frame is drawn
  bool lineDrawing_ = false;  // the terminal is in its line-drawing set
  int column_ = 0;           // the terminal's cursor on the screen; 0 when unknown
  int row_ = 0;
  FrameSearch search_;       // kept, with its buffers, from frame to frame
};

}  // namespace console
