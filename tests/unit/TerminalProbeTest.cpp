#include "console/terminal/TerminalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "console/terminal/KeyDecoder.h"

namespace console {
namespace {

// What the terminal database lists for xterm's type, the type tmux, GNU
// screen and mosh run under when told so.
TerminalCapabilities XtermListing() {
  TerminalCapabilities c;
  c.depth = ColourDepth::k256;
  c.erasesInBackground = c.canEraseToRowEnd = c.canEraseCharacters = c.canEraseBelow = true;
  c.canRepeat = c.canMoveToColumn = c.canMoveToRow = true;
  c.canShapeCursor = c.reportsMouse = true;
  return c;
}

// The Linux console's: colour erases, erasing characters and column moves.
TerminalCapabilities LinuxListing() {
  TerminalCapabilities c;
  c.depth = ColourDepth::k16;
  c.erasesInBackground = c.canEraseToRowEnd = c.canEraseCharacters = c.canEraseBelow = true;
  c.canMoveToColumn = true;
  return c;
}

// What a probe proved, as one line: the drawing forms on, then the modes.
std::string Proven(const TerminalProbe& probe, const TerminalCapabilities& capabilities) {
  const DrawingForms f = probe.Forms(ListedForms(capabilities, GlyphTable::Utf8()));
  const ModeForms m = probe.Modes();
  std::string text;
  const auto add = [&](bool on, const char* name) {
    if (on) text += (text.empty() ? "" : " ") + std::string(name);
  };
  add(f.canEraseToRowEnd, "el");
  add(f.canEraseBelow, "ed");
  add(f.erasesInBackground, "bce");
  add(f.canEraseCharacters, "ech");
  add(f.canRepeat, "rep");
  add(f.canRepeatMultibyte, "rep-utf8");
  add(f.canMoveToColumn, "hpa");
  add(f.canMoveToRow, "vpa");
  text += " |";
  add(m.otherCharacterSets, "g2g3");
  add(m.cursorShape, "shape");
  add(m.keyboardProtocol, "keyboard");
  add(m.modifiedKeys, "modkeys");
  add(m.synchronizedOutput, "sync");
  return text;
}

struct Case {
  const char* name;
  TerminalCapabilities capabilities;
  TerminalFamily family;
  bool linuxConsole;
  std::string answers;  // as the terminal sent them to the probe's questions
  const char* proven;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ProbeAnswers : public ::testing::TestWithParam<Case> {};

// Answers in, forms out: each terminal's answers, as it sent them.
TEST_P(ProbeAnswers, ProveTheFormsTheTerminalHas) {
  const Case& c = GetParam();
  TerminalProbe probe(c.capabilities, c.family, c.linuxConsole, true);
  KeyDecoder decoder;
  std::vector<InputEvent> keys;
  decoder.Feed(c.answers, keys);
  EXPECT_TRUE(keys.empty()) << "an answer read as a key";
  std::vector<TerminalAnswer> answers;
  decoder.TakeAnswers(answers);
  bool primaryAttributes = false;
  for (const TerminalAnswer& answer : answers) {
    probe.Take(answer);
    primaryAttributes = primaryAttributes || answer.kind == TerminalAnswer::Kind::kPrimaryAttributes;
  }
  EXPECT_EQ(probe.Answered(), primaryAttributes) << "the trailing DA1 closes the round";
  EXPECT_EQ(Proven(probe, c.capabilities), c.proven);
}

const Case kProbeAnswers[] = {
    {"xterm", XtermListing(), TerminalFamily::kXterm, false,
     "\x1b[2;5R\x1b[3;5R\x1b[4;7R\x1b[7;3R\x1bP>|XTerm(379)\x1b\\\x1b[?2026;0$y\x1b[>4;0m\x1bP1$r2 q\x1b\\"
     "\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     "el ed bce ech rep rep-utf8 hpa vpa | g2g3 shape modkeys"},
    // tmux 3.3 keeps only a character of one byte to repeat.
    {"tmux under xterm's type", XtermListing(), TerminalFamily::kXterm, false,
     "\x1b[2;5R\x1b[3;2R\x1b[4;7R\x1b[7;3R\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c",
     "el ed bce ech rep hpa vpa | shape modkeys"},
    // GNU screen repeats nothing and erases in the default background.
    {"GNU screen under xterm's type", XtermListing(), TerminalFamily::kXterm, false,
     "\x1b[2;2R\x1b[3;2R\x1b[4;7R\x1b[7;3R\x1b[>83;40900;0c\x1b[?1;2c", "el ed ech hpa vpa |"},
    {"mosh", XtermListing(), TerminalFamily::kXterm, false,
     "\x1b[2;2R\x1b[3;2R\x1b[4;7R\x1b[7;3R\x1b[>1;10;0c\x1b[?62c", "el ed bce ech hpa vpa | g2g3"},
    {"libvterm", XtermListing(), TerminalFamily::kXterm, false,
     "\x1b[2;5R\x1b[3;5R\x1b[4;7R\x1b[7;3R\x1b[?2026;0$y\x1bP1$r1 q\x1b\\\x1b[>0;100;0c\x1b[?1;2c",
     "el ed bce ech rep rep-utf8 hpa vpa | shape"},
    {"a terminal that answers nothing", XtermListing(), TerminalFamily::kXterm, false, "", "el ed |"},
    // Moves proven by the cursor's place; nothing says how it erases.
    {"a terminal of no known name", XtermListing(), TerminalFamily::kXterm, false,
     "\x1b[2;5R\x1b[3;5R\x1b[4;7R\x1b[7;3R\x1bP>|Some Terminal 2.0\x1b\\\x1b[>41;1;0c\x1b[?62;22c",
     "el ed rep rep-utf8 hpa vpa | g2g3"},
    {"a terminal with the keyboard protocol and synchronized output", XtermListing(), TerminalFamily::kXterm, false,
     "\x1b[?2026;2$y\x1b[?0u\x1b[?62c", "el ed | g2g3 keyboard sync"},
    // A mode it reports fixed, or does not know, is not one to reset.
    {"modes reported unknown or fixed", XtermListing(), TerminalFamily::kXterm, false,
     "\x1b[?2026;4$y\x1bP0$r\x1b\\\x1b[?1;2c", "el ed |"},
    // The moves are on only where the database lists them too.
    {"moves the database does not list", LinuxListing(), TerminalFamily::kXterm, false,
     "\x1b[2;5R\x1b[4;7R\x1b[7;3R\x1b[?1;2c", "el ed hpa |"},
    {"the Linux console itself", LinuxListing(), TerminalFamily::kLinuxConsole, true, "\x1b[4;7R\x1b[?6c",
     "el ed bce ech hpa |"},
    {"another terminal under the Linux console's type", LinuxListing(), TerminalFamily::kLinuxConsole, false,
     "\x1b[4;7R\x1b[?6c", "el ed hpa |"},
    // Answers after the round's last are not taken.
    {"answers after the round closed", XtermListing(), TerminalFamily::kXterm, false,
     "\x1b[?1;2c\x1b[4;7R\x1bP>|XTerm(379)\x1b\\", "el ed |"},
};
INSTANTIATE_TEST_SUITE_P(Terminals, ProbeAnswers, ::testing::ValuesIn(kProbeAnswers));

TEST(ProbeQuestions, OnlyATerminalOfXtermsFamilyIsAskedMoreThanWhereTheCursorIs) {
  TerminalCapabilities vt100;
  TerminalCapabilities vt220;
  vt220.canEraseCharacters = true;
  // Nothing to prove: nothing asked.
  EXPECT_EQ(TerminalProbe(vt100, TerminalFamily::kVt100, false, true).Questions(), "");
  EXPECT_EQ(TerminalProbe(vt220, TerminalFamily::kVt100, false, true).Questions(), "");
  EXPECT_EQ(TerminalProbe(LinuxListing(), TerminalFamily::kLinuxConsole, true, true).Questions(),
            "\x1b[4;1H\x1b[7G\x1b[6n\x1b[c");
  TerminalCapabilities listed = XtermListing();
  listed.reportsMouse = false;
  const std::string unknownType = TerminalProbe(listed, TerminalFamily::kVt100, false, true).Questions();
  for (const std::string_view foreign : {"\x1b[>", "\x1b[?", "\x1bP", " q"}) {
    EXPECT_EQ(unknownType.find(foreign), std::string::npos) << foreign.substr(1);
  }
  EXPECT_TRUE(unknownType.ends_with("\x1b[6n\x1b[c"));

  const std::string xterm = TerminalProbe(XtermListing(), TerminalFamily::kXterm, false, true).Questions();
  for (const std::string_view question : {"\x1b[>0q", "\x1b[?2026$p", "\x1b[?u", "\x1b[?4m", "\x1bP$q q\x1b\\"}) {
    EXPECT_NE(xterm.find(question), std::string::npos) << question.substr(1);
  }
  EXPECT_TRUE(xterm.ends_with("\x1b[>c\x1b[c")) << "DA1 last, DA2 just before it";
  // Never a cursor report from the first row, where it reads as F3.
  EXPECT_EQ(xterm.find("\x1b[1;"), std::string::npos);
  EXPECT_NE(xterm.find("\xe2\x95\x90\x1b[3b"), std::string::npos) << "repeat after a UTF-8 character";
  // A terminal in a character set of one byte a character gets none other.
  const std::string latin1 = TerminalProbe(XtermListing(), TerminalFamily::kXterm, false, false).Questions();
  EXPECT_TRUE(std::all_of(latin1.begin(), latin1.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

TEST(ProbeForms, TheBaselineKeepsTheErasesAndTheLineDrawingTheDatabaseLists) {
  TerminalCapabilities c = XtermListing();
  c.lineDrawingOn = "\x0e";
  c.lineDrawingOff = "\x0f";
  const DrawingForms baseline = BaselineForms(ListedForms(c, GlyphTable::Utf8()));
  EXPECT_TRUE(baseline.canEraseToRowEnd && baseline.canEraseBelow);
  EXPECT_EQ(baseline.lineDrawingOn, "\x0e");
  EXPECT_EQ(baseline.lineDrawingOff, "\x0f");
  EXPECT_FALSE(baseline.erasesInBackground || baseline.canEraseCharacters || baseline.canRepeat ||
               baseline.canRepeatMultibyte || baseline.canMoveToColumn || baseline.canMoveToRow);
}

TEST(ModeResets, GoOnlyToTheFamiliesThatCanHaveTheModes) {
  const TerminalCapabilities c;
  ModeForms all;
  all.otherCharacterSets = all.cursorShape = all.keyboardProtocol = all.modifiedKeys = all.synchronizedOutput = true;
  // The VT100's family, the Linux console: none of xterm's or the keyboard
  // protocols' forms, whatever was proven.
  for (const TerminalFamily family : {TerminalFamily::kVt100, TerminalFamily::kLinuxConsole}) {
    const std::string resets = ResetLeftModes(c, family, all);
    for (const std::string_view foreign : {"\x1b*", "\x1b+", " q", "\x1b[<", "\x1b[=", "\x1b[>", "\x1b[?2026"}) {
      EXPECT_EQ(resets.find(foreign), std::string::npos) << foreign.substr(1);
    }
  }
  EXPECT_EQ(ResetLeftModes(c, TerminalFamily::kVt100, all).find("\x1b[?1000l"), std::string::npos);
  EXPECT_NE(ResetLeftModes(c, TerminalFamily::kLinuxConsole, all).find("\x1b[?1000l"), std::string::npos);
  // xterm's family: each proven reset, and no other.
  EXPECT_EQ(ResetLeftModes(c, TerminalFamily::kXterm, {}), ResetLeftModes(c, TerminalFamily::kLinuxConsole, all));
  ModeForms shape;
  shape.cursorShape = true;
  EXPECT_EQ(ResetLeftModes(c, TerminalFamily::kXterm, shape),
            ResetLeftModes(c, TerminalFamily::kXterm, {}) + "\x1b[0 q");
  EXPECT_EQ(ProvenModeResets(all), "\x1b*B\x1b+B\x1b[?2026l\x1b[0 q\x1b[<99u\x1b[=0u\x1b[>4m");
}

TEST(TerminalFamilies, AreTakenFromTheTypeAndItsDatabaseEntry) {
  TerminalCapabilities mouse;
  mouse.reportsMouse = true;
  const TerminalCapabilities none;
  EXPECT_EQ(FamilyOf("xterm-256color", false, mouse), TerminalFamily::kXterm);
  EXPECT_EQ(FamilyOf("linux", false, mouse), TerminalFamily::kLinuxConsole);
  EXPECT_EQ(FamilyOf("xterm", true, mouse), TerminalFamily::kLinuxConsole) << "the Linux console itself";
  EXPECT_EQ(FamilyOf("vt220", false, none), TerminalFamily::kVt100);
  EXPECT_EQ(FamilyOf("ansi", false, none), TerminalFamily::kVt100);
}

}  // namespace
}  // namespace console
