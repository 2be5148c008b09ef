#pragma once

#include <string>

#include "console/terminal/GlyphTable.h"

namespace console {

// The forms of control sequence a frame may be drawn with. Every terminal
// of the VT100's kind has the baseline: cursor position, carriage return,
// line feed, backspace, reverse index, the relative cursor moves and SGR.
// Every other form is used only where it is on: where the terminal's
// database lists it and, since a terminal's name is only a claim (tmux,
// GNU screen and mosh run under xterm's), where the terminal has shown
// that it does what the form says.
struct DrawingForms {
  GlyphTable glyphs = GlyphTable::Utf8();
  std::string lineDrawingOn;   // switches to the line-drawing set, for glyphs that use it
  std::string lineDrawingOff;  // and back
  // Erasing fills with the current background colour (terminfo's bce);
  // without it an erase shows the terminal's default background, so only
  // cells of default background may be erased.
  bool erasesInBackground = false;
  bool canEraseToRowEnd = false;    // "CSI K" (terminfo's el)
  bool canEraseBelow = false;       // "CSI J" (terminfo's ed)
  bool canEraseCharacters = false;  // "CSI n X" (terminfo's ech)
  // "CSI n b" (terminfo's rep) after a character sent as one byte, and
  // after one sent as several (UTF-8): some terminals repeat only the first.
  bool canRepeat = false;
  bool canRepeatMultibyte = false;
  bool canMoveToColumn = false;  // "CSI n G" (terminfo's hpa)
  bool canMoveToRow = false;     // "CSI n d" (terminfo's vpa)

  // Named sets of forms, for tests and benchmarks.
  // Cursor addressing, the relative moves and SGR alone.
  static DrawingForms Baseline() { return {}; }
  // Everything xterm offers, in UTF-8.
  static DrawingForms Xterm() {
    DrawingForms forms;
    forms.erasesInBackground = forms.canEraseToRowEnd = forms.canEraseBelow = forms.canEraseCharacters = true;
    forms.canRepeat = forms.canRepeatMultibyte = true;
    forms.canMoveToColumn = forms.canMoveToRow = true;
    return forms;
  }
};

}  // namespace console
