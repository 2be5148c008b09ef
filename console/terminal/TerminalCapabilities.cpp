#include "console/terminal/TerminalCapabilities.h"

#include <cstdlib>
#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace console {

ColourDepth DetectColourDepth() {
  const char* term = std::getenv("TERM");
  const char* colourTerm = std::getenv("COLORTERM");
  int colours = -1;  // unknown to the database
  bool directColour = false;
  int status = 0;
  if (term != nullptr && *term != '\0' && setupterm(term, STDOUT_FILENO, &status) == OK) {
    colours = tigetnum(const_cast<char*>("colors"));
    if (colours < 0) colours = 0;
    directColour = colours >= (1 << 24) || tigetflag(const_cast<char*>("RGB")) > 0 ||
                   tigetflag(const_cast<char*>("Tc")) > 0;
    del_curterm(cur_term);
  }
  return ChooseColourDepth(term != nullptr ? term : "", colourTerm != nullptr ? colourTerm : "", colours,
                           directColour);
}

}  // namespace console
