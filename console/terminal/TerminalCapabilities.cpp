/*
 * Reads the terminal's entry in the terminfo database through curses and turns it into plain
 * strings and flags that need no curses afterwards. The entry is loaded, queried and freed within
 * a single call, and the strings in the result are copies that outlive it. A terminal without
 * cursor addressing is refused; for the others, a second step copies the drawing part into the
 * forms the renderer can be given.
 */
#include "console/terminal/TerminalCapabilities.h"

#include <cstdlib>
#include <curses.h>
#include <term.h>
#include <unistd.h>
#include <utility>

#include "console/ShownValue.h"

namespace console {

namespace {

// `text` without terminfo's padding ("$<5>", "$<2*/>"), which is a delay
// for the library to make, not bytes for the terminal.
std::string WithoutPadding(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
      const std::size_t end = text.find('>', i);
      // A "$<" with no closing ">" is not padding and is copied as it stands. Otherwise i lands on
      // the ">" and the loop steps past it, so "ab$<5>c" gives "abc".
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// An absent capability, a wrong name and a string of nothing but padding all come back empty,
// which is what the presence tests below rely on.
std::string StringCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  // tigetstr answers (char*)-1 for a name that is not a string capability.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(value);
}

// tigetflag gives 0 for an absent flag and -1 for a name that is not a boolean, so only a positive
// answer counts.
bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

}  // namespace

std::optional<TerminalCapabilities> ReadTerminalCapabilities(std::string& error) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "TERM is not set, so the terminal's kind is unknown";
    return std::nullopt;
  }
  int status = 0;
  // With a status pointer setupterm returns an error; given a null one it would print a message
  // and end the program.
  if (setupterm(term, STDOUT_FILENO, &status) != OK) {
    error = "the terminal type '" + ShownValue(term) + "' is not in the terminal database";
    return std::nullopt;
  }
  TerminalCapabilities capabilities;
  const bool canMoveCursor = !StringCapability("cup").empty();
  if (canMoveCursor) {
    int colours = tigetnum(const_cast<char*>("colors"));
    // tigetnum answers a missing number with a negative value, which counts as no colours here.
    if (colours < 0) colours = 0;
    const bool directColour = colours >= (1 << 24) || Flag("RGB") || Flag("Tc");
    const char* colourTerm = std::getenv("COLORTERM");
    capabilities.depth = ChooseColourDepth(term, colourTerm != nullptr ? colourTerm : "", colours, directColour);
    capabilities.enterAlternateScreen = StringCapability("smcup");
    capabilities.exitAlternateScreen = StringCapability("rmcup");
    capabilities.autowrapOff = StringCapability("rmam");
    capabilities.autowrapOn = StringCapability("smam");
    capabilities.cursorNormal = StringCapability("cnorm");
    capabilities.ringBell = StringCapability("bel");
    capabilities.enableLineDrawing = StringCapability("enacs");
    capabilities.lineDrawingOn = StringCapability("smacs");
    capabilities.lineDrawingOff = StringCapability("rmacs");
    capabilities.lineDrawingMap = StringCapability("acsc");
    capabilities.erasesInBackground = Flag("bce");
    // Only the presence of these is kept: the drawing code writes its own sequences, such as
    // kEraseToRowEnd.
    capabilities.canEraseToRowEnd = !StringCapability("el").empty();
    capabilities.canEraseCharacters = !StringCapability("ech").empty();
    capabilities.canEraseBelow = !StringCapability("ed").empty();
    capabilities.canRepeat = !StringCapability("rep").empty();
    capabilities.canMoveToColumn = !StringCapability("hpa").empty();
    capabilities.canMoveToRow = !StringCapability("vpa").empty();
    capabilities.canShapeCursor = !StringCapability("Ss").empty();
    capabilities.reportsMouse = !StringCapability("kmous").empty();
  }
  // Freed before the check below, so that the refusal releases the entry too; no capability may be
  // queried after this.
  del_curterm(cur_term);
  if (!canMoveCursor) {
    error = "the terminal type '" + ShownValue(term) + "' cannot move the cursor";
    return std::nullopt;
  }
  return capabilities;
}

DrawingForms ListedForms(const TerminalCapabilities& capabilities, GlyphTable glyphs) {
  DrawingForms forms;
  forms.glyphs = glyphs;
  forms.lineDrawingOn = capabilities.lineDrawingOn;
  forms.lineDrawingOff = capabilities.lineDrawingOff;
  forms.erasesInBackground = capabilities.erasesInBackground;
  forms.canEraseToRowEnd = capabilities.canEraseToRowEnd;
  forms.canEraseBelow = capabilities.canEraseBelow;
  forms.canEraseCharacters = capabilities.canEraseCharacters;
  // The database has one capability for repeating, so it is claimed for both kinds of character,
  // though the two flags are compared separately later.
  forms.canRepeat = forms.canRepeatMultibyte = capabilities.canRepeat;
  forms.canMoveToColumn = capabilities.canMoveToColumn;
  forms.canMoveToRow = capabilities.canMoveToRow;
  return forms;
}

}  // namespace console
