#pragma once

#include <string>

#include "console/ScreenBuffer.h"
#include "console/terminal/ColourDepth.h"

namespace console {

// Turns frames of cells into the bytes that bring a terminal from what it
// shows to the new frame: only changed cells, the cheapest cursor moves, one
// SGR sequence per colour change, nothing at all for an unchanged frame.
// It assumes autowrap is off, so writing the last column never scrolls.
class Renderer {
 public:
  explicit Renderer(ColourDepth depth) : depth_(depth) {}

  // Appends to `out` the bytes for `screen` with the cursor at the absolute
  // cell (cursorX, cursorY).
  void Render(const ScreenBuffer& screen, int cursorX, int cursorY, std::string& out);

  // The terminal's contents are unknown (start, resume, resize, a program
  // that ran in between): the next frame is drawn whole.
  void Invalidate() { shownValid_ = false; }

  ColourDepth Depth() const { return depth_; }

  // How the terminal draws a cell of a given attribute at this depth.
  struct Style {
    int foreground = -1;  // depth-specific colour number, -1 the terminal's default
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Style&) const = default;
  };
  Style StyleOf(std::uint8_t attribute) const;

 private:
  void RedrawAll(const ScreenBuffer& screen, std::string& out);
  void MoveTo(int x, int y, std::string& out);
  void ChangeStyle(const Style& style, std::string& out);
  void PutCell(const ScreenBuffer& screen, int x, int y, std::string& out);
  void AppendColour(bool foreground, int colour, std::string& out) const;

  ColourDepth depth_;
  ScreenBuffer shown_;       // what the terminal shows now, when valid
  bool shownValid_ = false;
  Style style_;              // the terminal's current SGR state
  int column_ = 0;           // the terminal's cursor; 0 when unknown
  int row_ = 0;
};

}  // namespace console
