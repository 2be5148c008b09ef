/*
 * Checks how a colour depth is picked for a terminal, and how the sixteen DOS colours turn into
 * ANSI numbers, CGA red, green and blue values and entries of the 256-colour palette.
 */
#include "console/terminal/ColourDepth.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(ColourDepth, ChosenFromTheDatabaseAndTheEnvironment) {
  struct Case {
    const char* term;
    const char* colourTerm;
    int colours;  // -1: the database does not know the terminal
    bool direct;
    ColourDepth expected;
  };
  const Case cases[] = {
      {"xterm-256color", "truecolor", 256, false, ColourDepth::kTrueColour},
      {"xterm-256color", "24bit", 256, false, ColourDepth::kTrueColour},
      {"xterm-direct", "", 16777216, true, ColourDepth::kTrueColour},
      {"tmux-256color", "", 256, false, ColourDepth::k256},
      {"xterm", "", 8, false, ColourDepth::k8},
      {"xterm-16color", "", 16, false, ColourDepth::k16},
      {"linux", "", 8, false, ColourDepth::k8},
      {"vt100", "", 0, false, ColourDepth::kMonochrome},
      {"dumb", "truecolor", -1, false, ColourDepth::kMonochrome},
      {"", "", -1, false, ColourDepth::kMonochrome},
      {"foot-extra-256color", "", -1, false, ColourDepth::k256},
      {"someterm", "", -1, false, ColourDepth::k16},
      {"vt52", "", -1, false, ColourDepth::kMonochrome},
  };
  // A count of -1 leaves the choice to the terminal's name: foot-extra-256color gets 256 colours
  // and someterm 16, while dumb stays monochrome even with truecolor in the environment.
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseColourDepth(c.term, c.colourTerm, c.colours, c.direct), c.expected) << c.term;
  }
}

TEST(ColourDepth, DosOrderIsNotAnsiOrder) {
  // Red and blue trade bits: DOS 1 is blue, which ANSI numbers 4. Colours 8 to 15 give the same
  // numbers as 0 to 7.
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int dos = 0; dos < 8; ++dos) {
    EXPECT_EQ(AnsiColour(dos), expected[dos]);
    EXPECT_EQ(AnsiColour(dos + 8), expected[dos]);
  }
}

TEST(ColourDepth, TheCgaPaletteAndItsNearest256Entries) {
  EXPECT_EQ(CgaColour(6).red, 0xAA);
  EXPECT_EQ(CgaColour(6).green, 0x55);  // brown, not dark yellow
  EXPECT_EQ(CgaColour(6).blue, 0x00);
  // Brown, AA5500, goes to 130, the cube entry 16 + 36 * 3 + 6 * 1 + 0.
  const int nearest[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(Nearest256Colour(colour), nearest[colour]) << colour;
}

}  // namespace
}  // namespace console
