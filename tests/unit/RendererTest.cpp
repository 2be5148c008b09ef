/*
 * Compares the bytes a renderer sends to a terminal with the exact bytes expected, at several
 * colour depths and with different drawing forms. A test changes cells of a screen buffer and
 * renders it; the renderer remembers what it drew last and sends only the difference, so earlier
 * frames decide what comes out. Drawn brings a renderer to a known state first. The last tests
 * check worked-out sequence lengths against the sequences built, and a set of columns against a
 * plain scan.
 */
#include "console/terminal/Renderer.h"
#include "console/terminal/RowSearch.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

namespace console {
namespace {

// A terminal of the baseline forms and column moves.
DrawingForms WithColumnMoves() {
  DrawingForms forms;
  forms.canMoveToColumn = true;
  return forms;
}

// A renderer that has already drawn a blank grey-on-black screen and
// written grey text on it, so that the terminal is in grey on black.
struct Drawn {
  // The first frame is the whole screen and sets only the background, as blanks show no text
  // colour. The x forces the grey text colour out too, and the third frame takes it away again.
  // The output is thrown away, so a test sees only its own changes, from cursor (1, 1).
  explicit Drawn(ColourDepth depth, DrawingForms forms = WithColumnMoves()) : renderer(depth, std::move(forms)) {
    std::string ignored;
    renderer.Render(screen, 1, 1, ignored);
    Write(1, 1, "x", 0x07);
    renderer.Render(screen, 1, 1, ignored);
    Write(1, 1, " ", 0x07);
    renderer.Render(screen, 1, 1, ignored);
  }
  std::string Render(int cursorX = 1, int cursorY = 1) {
    std::string out;
    renderer.Render(screen, cursorX, cursorY, out);
    return out;
  }
  // There is no wrap at column 80, so a text has to fit its row. Its bytes are code page 437
  // codes, not UTF-8.
  void Write(int x, int y, std::string_view text, std::uint8_t attribute) {
    for (const char c : text) screen.SetCell(x++, y, static_cast<std::uint8_t>(c), attribute);
  }
  Renderer renderer;
  ScreenBuffer screen;
};


TEST(Renderer, TheFirstFrameStartsFromAResetAndClearsWhereTheTerminalCan) {
  {
    Renderer renderer(ColourDepth::k16, DrawingForms::Xterm());
    ScreenBuffer screen;
    std::string out;
    renderer.Render(screen, 1, 1, out);
    // The colour is set before the erase, since many terminals fill erased cells with the current
    // background.
    EXPECT_EQ(out, "\x1b[0;40m\x1b[2J\x1b[H");
  }
  {
    // Without an erase every cell is written.
    Renderer renderer(ColourDepth::k16);
    ScreenBuffer screen;
    std::string out;
    renderer.Render(screen, 1, 1, out);
    EXPECT_EQ(out.substr(0, 10), "\x1b[H\x1b[0;40m");
    // The ten bytes are ESC [ H and ESC [ 0;40 m, 3 + 7, and the 2000 are the blanks of 80 columns
    // by 25 rows: 2061 in all.
    EXPECT_EQ(out.size(), 10u + 2000u + 24u * 2u + 3u);  // 24 "\r\n" row starts, one move home
  }
}

TEST(Renderer, AnUnchangedFrameWritesNothingAtEveryDepth) {
  for (const ColourDepth depth : {ColourDepth::kTrueColour, ColourDepth::k256, ColourDepth::k16, ColourDepth::k8,
                                  ColourDepth::kMonochrome}) {
    Drawn drawn(depth);
    drawn.Write(10, 10, "text", 0x4E);
    drawn.Render(5, 5);
    EXPECT_EQ(drawn.Render(5, 5), "");
  }
}

TEST(Renderer, ABackgroundChangeIsOneSgrAtEachDepth) {
  struct Case {
    ColourDepth depth;
    std::string expected;
  };
  // Attribute 0x47 is red behind the grey text already set, so only a background is sent.
  // Monochrome shows a background other than black as reverse video, 7.
  const Case cases[] = {
      {ColourDepth::kTrueColour, "\x1b[3;5H\x1b[48;2;170;0;0mabc\x1b[H"},
      {ColourDepth::k256, "\x1b[3;5H\x1b[48;5;124mabc\x1b[H"},
      {ColourDepth::k16, "\x1b[3;5H\x1b[41mabc\x1b[H"},
      {ColourDepth::k8, "\x1b[3;5H\x1b[41mabc\x1b[H"},
      {ColourDepth::kMonochrome, "\x1b[3;5H\x1b[7mabc\x1b[H"},
  };
  for (const Case& c : cases) {
    Drawn drawn(c.depth);
    drawn.Write(5, 3, "abc", 0x47);
    EXPECT_EQ(drawn.Render(), c.expected) << static_cast<int>(c.depth);
  }
}

TEST(Renderer, BrightTextUsesBrightColoursOrBold) {
  struct Case {
    ColourDepth depth;
    std::string expected;
  };
  // Yellow on blue, then back to grey on black.
  const Case cases[] = {
      {ColourDepth::kTrueColour, "\x1b[38;2;255;255;85;48;2;0;0;170mA\x1b[38;2;170;170;170;48;2;0;0;0mB"},
      {ColourDepth::k256, "\x1b[38;5;227;48;5;19mA\x1b[38;5;248;48;5;16mB"},
      {ColourDepth::k16, "\x1b[93;44mA\x1b[37;40mB"},
      {ColourDepth::k8, "\x1b[1;33;44mA\x1b[0;37;40mB"},
      {ColourDepth::kMonochrome, "\x1b[7mA\x1b[mB"},
  };
  // At k8 brightness is bold, and the way back from it is a reset, 0, after which both colours
  // must be named again. At k16 bright yellow has its own code, 93, and needs no reset. Monochrome
  // shows the blue background as reverse video and leaves the brightness out.
  for (const Case& c : cases) {
    Drawn drawn(c.depth);
    drawn.Write(1, 2, "A", 0x1E);
    drawn.Write(2, 2, "B", 0x07);
    EXPECT_EQ(drawn.Render(3, 2), "\n" + c.expected) << static_cast<int>(c.depth);  // down from (1, 1)
  }
}

TEST(Renderer, MonochromeShowsBrightTextOnBlackAsBold) {
  Drawn drawn(ColourDepth::kMonochrome);
  drawn.Write(1, 1, "x", 0x0F);
  EXPECT_EQ(drawn.Render(2, 1), "\x1b[1mx");
}

TEST(Renderer, BlinkIsBlink) {
  Drawn drawn(ColourDepth::k16);
  drawn.Write(1, 1, "x", 0x87);
  EXPECT_EQ(drawn.Render(2, 1), "\x1b[5mx");
}

TEST(Renderer, CodePage437CharactersGoOutAsTheirGlyphs) {
  Drawn drawn(ColourDepth::k16);
  // The bytes 0x18 and 0x1B are arrows in the code page but control codes to a terminal. Sent raw,
  // 0x1B would start an escape sequence.
  drawn.Write(1, 1, "\xc9\xcd\xbb\x18\x1b", 0x07);
  EXPECT_EQ(drawn.Render(6, 1), "\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\xe2\x86\x91\xe2\x86\x90");
}

TEST(Renderer, UsesTheCheapestCursorMove) {
  struct Write {
    int x, y;
    const char* text;
  };
  struct Case {
    const char* name;
    std::vector<Write> writes;
    int cursorX, cursorY;
    std::string expected;
  };
  // Cost is counted in bytes. After the a at column 10 the cursor is at 11: two blanks to reach 13
  // beat the 4 bytes of ESC [ 2 C, but six to reach 17 do not. From (11, 4) to (12, 9) a blank and
  // ESC [ 5 B take 5 bytes, the full move ESC [ 9;12 H takes 7. Blanks can stand in for a move
  // only where the cells passed over are blank in the current colours.
  const Case cases[] = {
      {"contiguous cells need no move", {{10, 4, "a"}, {11, 4, "b"}}, 12, 4, "\x1b[4;10Hab"},
      {"a short gap in the same colours is rewritten", {{10, 4, "a"}, {13, 4, "b"}}, 14, 4, "\x1b[4;10Ha  b"},
      {"a longer gap is a relative move", {{10, 4, "a"}, {17, 4, "b"}}, 18, 4, "\x1b[4;10Ha\x1b[6Cb"},
      {"far along the row is a column move", {{10, 4, "a"}, {70, 4, "b"}}, 71, 4, "\x1b[4;10Ha\x1b[70Gb"},
      {"column 1 of the same row is a carriage return", {{10, 4, "a"}}, 1, 4, "\x1b[4;10Ha\r"},
      {"back along the row", {{10, 4, "a"}}, 5, 4, "\x1b[4;10Ha\x1b[5G"},
      {"the start of the next row", {{10, 4, "a"}, {1, 5, "b"}}, 2, 5, "\x1b[4;10Ha\r\nb"},
      {"a row or two down is a line feed and a move along", {{10, 4, "a"}, {11, 6, "b"}}, 12, 6, "\x1b[4;10Ha\n\nb"},
      {"another row: a blank rewritten and a move down", {{10, 4, "a"}, {12, 9, "b"}}, 13, 9, "\x1b[4;10Ha \x1b[5Bb"},
      {"back along the row by a relative move", {{10, 4, "abcdefghij"}}, 15, 4, "\x1b[4;10Habcdefghij\x1b[5D"},
      {"home", {{10, 4, "a"}}, 1, 1, "\x1b[4;10Ha\x1b[H"},
  };
  for (const Case& c : cases) {
    Drawn drawn(ColourDepth::k16);
    for (const Write& w : c.writes) drawn.Write(w.x, w.y, w.text, 0x07);
    EXPECT_EQ(drawn.Render(c.cursorX, c.cursorY), c.expected) << c.name;
  }
  // Without column moves (a VT100 has none) a move along the row is relative.
  Drawn drawn(ColourDepth::k16, DrawingForms::Baseline());
  drawn.Write(10, 4, "a", 0x07);
  drawn.Write(70, 4, "b", 0x07);
  // From column 11 to 70 is 59 steps. Back from 71 to 5, the carriage return and ESC [ 4 C take 5
  // bytes, one less than ESC [ 4;5 H.
  EXPECT_EQ(drawn.Render(5, 4), "\x1b[4;10Ha\x1b[59Cb\r\x1b[4C");
}

TEST(Renderer, MovingTheHighlightBetweenTwoLinesIsTheLeastATerminalNeeds) {
  Drawn drawn(ColourDepth::k16);
  drawn.Write(27, 5, "1. Aldoria  ", 0x4F);
  drawn.Render(38, 20);
  drawn.Write(27, 5, "1. Aldoria  ", 0x0F);
  drawn.Write(27, 7, "2. Lumeris1 ", 0x4F);
  const std::string out = drawn.Render(38, 20);
  // Both attributes have text colour 15, so only the backgrounds are sent. Twelve characters from
  // column 27 leave the cursor at (39, 7); 13 rows down and one backspace bring it to (38, 20).
  EXPECT_EQ(out, "\x1b[5;27H\x1b[40m1. Aldoria  \x1b[7;27H\x1b[41m2. Lumeris1 \x1b[13B\b");
}

TEST(Renderer, UsesTheFormsTheTerminalOffers) {
  struct Case {
    const char* name;
    std::string_view text;
    int x, y;
    int cursorX, cursorY;
    std::string expected;
  };
  // Eight = signs take 8 bytes written out but 5 as one = and ESC [ 7 b; for two of them writing
  // is shorter. ESC [ 20 d is enough in the first row because the frame before left the cursor in
  // column 38.
  const Case cases[] = {
      {"a row move where the column is right", "", 1, 1, 38, 20, "\x1b[20d"},
      // From column 38: back to the row's start, two blanks rewritten.
      {"a run of one character is repeated", "========", 3, 1, 38, 1, "\r  \x1b[30m=\x1b[7b\x1b[38G"},
      {"a short run is written", "==", 3, 1, 38, 1, "\r  \x1b[30m==\x1b[38G"},
  };
  for (const Case& c : cases) {
    Renderer renderer(ColourDepth::k16, DrawingForms::Xterm());
    ScreenBuffer screen;
    std::string ignored;
    renderer.Render(screen, 38, 1, ignored);
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      screen.SetCell(c.x + static_cast<int>(i), c.y, static_cast<std::uint8_t>(c.text[i]), 0x00);
    }
    std::string out;
    renderer.Render(screen, c.cursorX, c.cursorY, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(Renderer, AfterInvalidateTheNextFrameIsWhole) {
  Drawn drawn(ColourDepth::k16);
  drawn.renderer.Invalidate();
  const std::string out = drawn.Render();
  EXPECT_EQ(out.substr(0, 10), "\x1b[H\x1b[0;40m");  // from an unknown state: a reset
  EXPECT_EQ(out.size(), 10u + 2000u + 24u * 2u + 3u);
}

TEST(Renderer, AfterTheLastColumnOnlyTheColumnIsUnknown) {
  Drawn drawn(ColourDepth::k16);
  // Once column 80 is written, the cursor's column can't be counted on. A carriage return settles
  // it from wherever it is, and the line feed relies on the row still being 3.
  drawn.Write(80, 3, "x", 0x07);
  drawn.Write(1, 4, "y", 0x07);
  EXPECT_EQ(drawn.Render(2, 4), "\x1b[3;80Hx\r\ny");  // the row is still known
}

TEST(Renderer, BlanksWhoseOnlyChangeIsAnInvisibleTextColourAreNotSent) {
  Drawn drawn(ColourDepth::k16);
  drawn.Write(1, 5, std::string(80, ' '), 0x0D);  // light magenta blanks where grey ones were
  drawn.Write(1, 6, std::string(10, ' '), 0x87);  // blinking blanks blink nothing
  EXPECT_EQ(drawn.Render(), "");
  drawn.Write(1, 7, "  ", 0x17);                  // a new background is a change
  EXPECT_EQ(drawn.Render(), "\x1b[7H\x1b[44m  \x1b[H");
}

TEST(Renderer, RunsOfBlanksAreErasedWhereTheTerminalErasesInTheirColour) {
  struct Case {
    const char* name;
    DrawingForms options;
    std::string expected;
  };
  DrawingForms erasing = WithColumnMoves();
  erasing.erasesInBackground = erasing.canEraseToRowEnd = erasing.canEraseCharacters = erasing.canEraseBelow = true;
  DrawingForms noBackgroundErase = erasing;
  // The erase forms stay on here and must still go unused, because erased cells might not get the
  // right background.
  noBackgroundErase.erasesInBackground = false;
  // Erasing leaves the cursor in place, so after ESC [ 59 X it is still in column 1 and one line
  // feed reaches the start of row 4. Written blanks move it to column 45 instead, and ESC [ 5 G
  // has to bring it back.
  const Case cases[] = {
      // Text at columns 5 to 44 of rows 3 and 4 goes; row 3 keeps a '|' at 60:
      // its blanks up to there are erased in one, and so is the rest from row 4.
      {"erase characters, then the rest of the row", erasing, "\n\n\x1b[59X\n\x1b[K\x1b[H"},
      {"no erase in the background colour: blanks", noBackgroundErase,
       "\x1b[3;5H" + std::string(40, ' ') + "\n\x1b[5G" + std::string(40, ' ') + "\x1b[H"},
  };
  for (const Case& c : cases) {
    Renderer renderer(ColourDepth::k16, c.options);
    ScreenBuffer screen;
    std::string ignored;
    for (int y = 3; y <= 4; ++y) {
      for (int x = 5; x <= 44; ++x) screen.SetCell(x, y, 'w', 0x07);
    }
    screen.SetCell(60, 3, '|', 0x07);
    renderer.Render(screen, 1, 1, ignored);
    for (int y = 3; y <= 4; ++y) {
      for (int x = 5; x <= 44; ++x) screen.SetCell(x, y, ' ', 0x0E);
    }
    std::string out;
    renderer.Render(screen, 1, 1, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(Renderer, LineDrawingGlyphsAreSentInTheTerminalsLineDrawingSet) {
  DrawingForms options;
  // The lambda lets only ASCII be encoded, so box characters depend on the pairs in the map:
  // corner l is sent as q, line k as x.
  options.glyphs = GlyphTable::ForCharacterSet(
      [](char32_t c) -> std::optional<std::string> {
        if (c < 0x80) return std::string(1, static_cast<char>(c));
        return std::nullopt;
      },
      "lqkx");  // a terminal with only the corner 'l' and the line 'k'
  options.lineDrawingOn = "<ON>";
  options.lineDrawingOff = "<OFF>";
  Renderer renderer(ColourDepth::kMonochrome, options);
  ScreenBuffer screen;
  std::string out;
  renderer.Render(screen, 1, 1, out);
  screen.SetCell(1, 1, 201, 0x07);  // double corner: the single one
  screen.SetCell(2, 1, 'a', 0x07);
  screen.SetCell(3, 1, 187, 0x07);  // the other double corner
  screen.SetCell(4, 1, 205, 0x07);  // a double line the map lacks: a stand-in
  out.clear();
  renderer.Render(screen, 5, 1, out);
  // The set is switched off before the a, which would otherwise show as a line drawing character.
  // Code 205 has no entry in the map and goes out as a plain - with the set off.
  EXPECT_EQ(out, "<ON>q<OFF>a<ON>x<OFF>-");
}

// The final bytes of the control sequences in `bytes` ("CSI ... final").
std::set<char> SequenceFinals(const std::string& bytes) {
  // A sequence ends at its first byte from 0x40 to 0x7E after ESC [, so ESC [ 4;10 H adds H. One
  // that is cut off before such a byte adds nothing.
  std::set<char> finals;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
    std::size_t end = i + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
    if (end < bytes.size()) finals.insert(bytes[end]);
    i = end;
  }
  return finals;
}

TEST(Renderer, UsesEachFormOnlyWhereItIsOn) {
  struct Write {
    int x, y;
    std::string text;
    std::uint8_t attribute;
  };
  struct Case {
    const char* name;
    bool DrawingForms::*form;
    char final;  // of the form's sequence
    std::vector<Write> before, after;
    int cursorX, cursorY;
  };
  // Code 205, the double horizontal line, is three bytes in UTF-8, so repeating it depends on the
  // multibyte form.
  const std::string doubleLines(30, static_cast<char>(205));
  // Each row is built so that its form is the cheapest way when it is on. The row move has no text
  // at all, only the cursor going from (38, 1) to (38, 20).
  const Case cases[] = {
      {"repeat", &DrawingForms::canRepeat, 'b', {}, {{5, 5, std::string(30, '='), 0x07}}, 1, 1},
      {"repeat after a multibyte character", &DrawingForms::canRepeatMultibyte, 'b', {}, {{5, 5, doubleLines, 0x07}}, 1, 1},
      {"column move", &DrawingForms::canMoveToColumn, 'G', {}, {{10, 4, "a", 0x07}, {70, 4, "b", 0x07}}, 1, 1},
      {"row move", &DrawingForms::canMoveToRow, 'd', {}, {}, 38, 20},
      {"erase characters", &DrawingForms::canEraseCharacters, 'X', {{5, 3, std::string(40, 'w'), 0x07}, {60, 3, "|", 0x07}},
       {{60, 3, "|", 0x07}}, 1, 1},
      {"erase to the row's end", &DrawingForms::canEraseToRowEnd, 'K',
       {{5, 3, std::string(70, 'w'), 0x07}, {1, 4, "kept", 0x07}}, {{1, 4, "kept", 0x07}}, 1, 1},
      {"erase below", &DrawingForms::canEraseBelow, 'J', {{1, 2, std::string(80 * 20, 'w'), 0x07}}, {}, 1, 1},
  };
  // Cells are counted from 0, so a long text runs on into the next rows: from (1, 2), character 80
  // lands in column 1 of row 3.
  const auto draw = [](ScreenBuffer& screen, const std::vector<Write>& writes) {
    for (const Write& w : writes) {
      for (std::size_t i = 0; i < w.text.size(); ++i) {
        const int cell = w.x - 1 + static_cast<int>(i);
        screen.SetCell(1 + cell % 80, w.y + cell / 80, static_cast<std::uint8_t>(w.text[i]), w.attribute);
      }
    }
  };
  for (const Case& c : cases) {
    for (const bool on : {true, false}) {
      DrawingForms forms = DrawingForms::Xterm();
      forms.*c.form = on;
      Renderer renderer(ColourDepth::k16, forms);
      ScreenBuffer screen;
      draw(screen, c.before);
      std::string out;
      renderer.Render(screen, c.cursorX, 1, out);  // the cursor waits in the column it goes on from
      // A new screen is blank, so cells that were filled before and are not written again have to
      // be cleared by this frame.
      ScreenBuffer next;
      draw(next, c.after);
      out.clear();
      renderer.Render(next, c.cursorX, c.cursorY, out);
      EXPECT_EQ(SequenceFinals(out).count(c.final), on ? 1u : 0u) << c.name << (on ? " on" : " off");
    }
  }
}

// The length of every sequence, worked out without building it, is that of
// the sequence built.
TEST(ControlSequences, EachLengthIsThatOfTheSequenceBuilt) {
  std::ostringstream wrong;
  int mismatches = 0;
  // The values lie on both sides of a change in digits, such as 9 and 10 or 99 and 100, where a
  // worked-out length easily slips by one. 0 serves as a start only, as the loop skips it as a
  // target.
  const int columns[] = {0, 1, 2, 3, 9, 10, 11, 40, 79, 80, 99, 100, 101, 150};
  const int rows[] = {0, 1, 2, 9, 10, 11, 25, 60, 99, 100, 101};
  for (const CursorMoveForms forms : {CursorMoveForms{}, CursorMoveForms{true, false}, CursorMoveForms{false, true},
                                      CursorMoveForms{true, true}}) {
    for (const int fromX : columns) {
      for (const int fromY : rows) {
        for (const int toX : columns) {
          for (const int toY : rows) {
            if (toX == 0 || toY == 0) continue;
            const int length = CursorMoveLength(forms, fromX, fromY, toX, toY);
            // Within one row, the function for moves along a row must agree with the general one.
            const bool along = fromY == toY && fromY != 0 && AlongRowLength(forms, fromX, toX, toY) != length;
            if (length != static_cast<int>(CursorMove(forms, fromX, fromY, toX, toY).size()) || along) {
              if (mismatches++ == 0) wrong << "move " << fromX << "," << fromY << " to " << toX << "," << toY;
            }
          }
        }
      }
    }
  }
  // 17 text colours, 9 backgrounds and 8 settings of the three flags make 1224 styles.
  std::vector<Style> styles;
  for (int foreground = -1; foreground < 16; ++foreground) {
    for (int background = -1; background < 8; ++background) {
      for (int flags = 0; flags < 8; ++flags) {
        styles.push_back({foreground, background, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0});
      }
    }
  }
  for (const ColourDepth depth : {ColourDepth::kTrueColour, ColourDepth::k256, ColourDepth::k16, ColourDepth::k8,
                                  ColourDepth::kMonochrome}) {
    for (const Style& to : styles) {
      for (std::size_t from = 0; from <= styles.size(); from += 7) {
        const std::optional<Style> before = from < styles.size() ? std::optional<Style>(styles[from]) : std::nullopt;
        if (StyleChangeLength(depth, before, to) != static_cast<int>(StyleChange(depth, before, to).size())) {
          if (mismatches++ == 0) wrong << "style change at depth " << static_cast<int>(depth);
        }
      }
    }
  }
  for (int count = 1; count <= 1000; ++count) {
    if (WithCountLength(count) != static_cast<int>(WithCount(count, 'X').size()) && mismatches++ == 0) {
      wrong << "count " << count;
    }
  }
  EXPECT_EQ(mismatches, 0) << "first: " << wrong.str();
}

// The next column of a set from each column on, across the two words it
// is kept in, is the one a plain scan finds.
TEST(Columns, NextIsTheFirstMemberFromAColumnOn) {
  // The fixed seed gives the same sets on each run, so a failing trial can be repeated.
  std::mt19937 random(24);
  for (int trial = 0; trial < 200; ++trial) {
    std::array<bool, kEnd + 1> member{};
    Columns set;
    // Trials 0, 9, 18 and so on fill all 80 columns, which leaves the complement empty. The others
    // draw up to 11 columns, perhaps none, and a column drawn twice must count once.
    const int members = trial % 9 == 0 ? 80 : static_cast<int>(random() % 12);
    for (int i = 0; i < members; ++i) {
      const int x = trial % 9 == 0 ? i + 1 : 1 + static_cast<int>(random() % 80);
      member[static_cast<std::size_t>(x)] = true;
      set.Add(x);
    }
    const Columns others = set.Others();
    for (int x = 1; x <= kEnd; ++x) {
      int next = x;
      while (next <= kScreenWidth && !member[static_cast<std::size_t>(next)]) ++next;
      int other = x;
      while (other <= kScreenWidth && member[static_cast<std::size_t>(other)]) ++other;
      ASSERT_EQ(set.Next(x), std::min(next, kEnd)) << "trial " << trial << ", from " << x;
      ASSERT_EQ(others.Next(x), std::min(other, kEnd)) << "trial " << trial << ", others from " << x;
    }
    // Cutting off columns 1 to after and searching from 1 must match a search from after + 1. At
    // 80 no column is left.
    const int after = static_cast<int>(random() % 81);
    ASSERT_EQ((set & Columns::After(after)).Next(1), set.Next(after + 1)) << "trial " << trial;
  }
}

}  // namespace
}  // namespace console
