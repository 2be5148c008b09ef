#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/terminal/DrawingForms.h"
#include "console/terminal/TerminalAnswer.h"
#include "console/terminal/TerminalCapabilities.h"
#include "console/terminal/TerminalModes.h"

namespace console {

// The forms every terminal of the VT100's kind has, of those `listed`:
// cursor addressing and the relative moves, SGR, the erases to the row's
// end and below (in the default background), the line-drawing set.
DrawingForms BaselineForms(const DrawingForms& listed);

// One round of questions to the terminal at start, and what its answers
// prove. A terminal's name is only a claim (tmux, GNU screen and mosh run
// under xterm's), so a form beyond the baseline is used only where the
// database lists it and the answers show that the terminal has it:
//   - repeating a character ("CSI n b"), after one sent as one byte and
//     after one sent as UTF-8, and the column and row moves ("CSI n G",
//     "CSI n d"), by drawing with the form at a known place and asking
//     where the cursor is; never on the first row, where the report would
//     read as a key (F3 with modifiers);
//   - the modes, by the terminal's own reports of them (DECRQM, the
//     keyboard protocol's flags, modifyOtherKeys, DECRQSS of the cursor's
//     shape), or G2 and G3 by its claim to be at least a VT220 (DA1);
//   - erasing in the background colour and erasing characters, whose
//     effect no report shows, by the terminal's name (XTVERSION) or model
//     (DA2) where that names one seen to do so.
// A trailing DA1, which every terminal of the VT100's kind answers, closes
// the round: answers come in the order asked. Only a terminal of xterm's
// family is asked more than where the cursor is and DA1.
//
// Pure: the device writes Questions() on its own screen and hands over
// the answers that the key decoder kept.
class TerminalProbe {
 public:
  // `linuxConsole`: the terminal is the Linux console itself, which erases
  // in colour and erases characters. `utf8`: characters go out as UTF-8.
  TerminalProbe(const TerminalCapabilities& capabilities, TerminalFamily family, bool linuxConsole, bool utf8);

  // The bytes to write, on our own screen: they draw a few characters in
  // the top left quarter and leave the cursor there. Empty: nothing to ask.
  const std::string& Questions() const { return questions_; }

  void Take(const TerminalAnswer& answer);
  // The round's last answer came: every answer the terminal will give is in.
  bool Answered() const { return answered_; }

  // What the answers so far prove, of the forms `listed`.
  DrawingForms Forms(const DrawingForms& listed) const;
  ModeForms Modes() const;

 private:
  // What the terminal's name or model says it does, where no report shows it.
  struct Identity {
    bool erasesInBackground = false;
    bool erasesCharacters = false;
    bool shapesCursor = false;
    bool modifiesKeys = false;
  };
  Identity Identified() const;

  TerminalCapabilities capabilities_;
  TerminalFamily family_;
  bool linuxConsole_;
  std::string questions_;
  bool answered_ = false;
  // What came back.
  std::vector<std::pair<int, int>> cursorReports_;  // row, column
  int terminalClass_ = 0;                           // DA1's first number
  std::optional<std::vector<int>> model_;           // DA2's numbers
  std::optional<std::string> name_;                 // XTVERSION's
  bool cursorShapeReported_ = false;
  bool keyboardFlagsReported_ = false;
  bool modifiedKeysReported_ = false;
  bool synchronizedOutputReported_ = false;
};

}  // namespace console
