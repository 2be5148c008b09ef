#pragma once

#include <string>

#include "console/ScreenBuffer.h"
#include "console/terminal/ColourDepth.h"
#include "console/terminal/GlyphTable.h"

namespace console {

// How the renderer may speak to the terminal beyond colours and moves.
struct RendererOptions {
  GlyphTable glyphs = GlyphTable::Utf8();
  std::string lineDrawingOn;   // switches to the line-drawing set, for glyphs that use it
  std::string lineDrawingOff;  // and back
  // Erasing fills with the current background colour (terminfo's bce);
  // without it an erase shows the terminal's default background, so only
  // cells of default background may be erased.
  bool erasesInBackground = false;
  bool canEraseToRowEnd = false;      // "CSI K" (terminfo's el)
  bool canEraseCharacters = false;    // "CSI n X" (terminfo's ech)
  bool canEraseBelow = false;         // "CSI J" (terminfo's ed)
};

// Turns frames of cells into the bytes that bring a terminal from what it
// shows to the new frame: only cells that look different, the cheapest
// cursor moves, one SGR sequence per colour change, nothing at all for an
// unchanged frame. It assumes autowrap is off, so writing the last column
// never scrolls.
class Renderer {
 public:
  explicit Renderer(ColourDepth depth, RendererOptions options = {});

  // Appends to `out` the bytes for `screen` with the cursor at the absolute
  // cell (cursorX, cursorY).
  void Render(const ScreenBuffer& screen, int cursorX, int cursorY, std::string& out);

  // The terminal's contents are unknown (start, resume, resize, a program
  // that ran in between): the next frame is drawn whole.
  void Invalidate() { shownValid_ = false; }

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
  // The SGR state the terminal is left in by what was rendered so far.
  const Style& TerminalStyle() const { return style_; }

 private:
  // A blank shows only its background: its text colour, bold and blink are
  // invisible (unless reversed, when the text colour fills it).
  bool IsBlank(std::uint8_t character) const;
  bool LooksSame(const ScreenBuffer& a, const ScreenBuffer& b, int x, int y) const;
  // The style to draw a cell in: its own, or for a blank on the current
  // background the current one, which needs no SGR change at all.
  Style DrawingStyle(std::uint8_t character, std::uint8_t attribute) const;
  // Erases the run of blanks of one look that starts at column x in one
  // sequence, when the terminal can and that is cheaper than writing them;
  // `end` is then the first column after the run.
  bool TryErase(const ScreenBuffer& screen, int x, int y, int& end, std::string& out);
  void RedrawAll(const ScreenBuffer& screen, std::string& out);
  std::string ColumnMove(int x) const;
  void MoveTo(int x, int y, std::string& out);
  void ChangeStyle(const Style& style, std::string& out);
  void SetLineDrawing(bool on, std::string& out);
  void PutCell(const ScreenBuffer& screen, int x, int y, std::string& out);
  void AppendColour(bool foreground, int colour, std::string& out) const;

  ColourDepth depth_;
  RendererOptions options_;
  ScreenBuffer shown_;       // what the terminal shows now, when valid
  bool shownValid_ = false;
  Style style_;              // the terminal's current SGR state
  bool lineDrawing_ = false;  // the terminal is in its line-drawing set
  int column_ = 0;           // the terminal's cursor; 0 when unknown
  int row_ = 0;
};

}  // namespace console
