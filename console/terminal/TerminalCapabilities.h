#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/ColourDepth.h"
#include "console/terminal/DrawingForms.h"

namespace console {

// What the terminal database says about the terminal on standard output,
// as far as drawing the PC's screen goes. Strings are ready to write
// (padding removed); an empty string means the terminal has no such thing.
struct TerminalCapabilities {
  ColourDepth depth = ColourDepth::kMonochrome;
  std::string enterAlternateScreen;  // smcup
  std::string exitAlternateScreen;   // rmcup
  std::string autowrapOff;           // rmam
  std::string autowrapOn;            // smam
  std::string cursorNormal;          // cnorm
  std::string ringBell;              // bel
  std::string enableLineDrawing;     // enacs: makes the line-drawing set available
  std::string lineDrawingOn;         // smacs
  std::string lineDrawingOff;        // rmacs
  std::string lineDrawingMap;        // acsc: pairs of VT100 line-drawing character, terminal's character
  bool erasesInBackground = false;   // bce: erasing fills with the current background colour
  bool canEraseToRowEnd = false;     // el
  bool canEraseCharacters = false;   // ech
  bool canEraseBelow = false;        // ed
  bool canRepeat = false;            // rep: repeats the last character
  bool canMoveToColumn = false;      // hpa
  bool canMoveToRow = false;         // vpa
  bool canShapeCursor = false;       // Ss: cursor shapes by DECSCUSR
  bool reportsMouse = false;         // kmous: the mouse reported as xterm reports it
};

// The drawing forms the database lists for the terminal, in `glyphs`: a
// claim, which the terminal proves or not (TerminalProbe.h).
DrawingForms ListedForms(const TerminalCapabilities& capabilities, GlyphTable glyphs);

// Reads the database entry named by TERM. Nothing, and a one-line `error`
// naming what is missing, when the terminal cannot show the screen: TERM
// unset, no entry for it, or no cursor addressing.
std::optional<TerminalCapabilities> ReadTerminalCapabilities(std::string& error);

// A capability's string, or the common form where the terminal type names
// none.
inline std::string Or(const std::string& capability, std::string_view fallback) {
  return capability.empty() ? std::string(fallback) : capability;
}

}  // namespace console
