// The renderer's bytes replayed in a real terminal emulator (libvterm):
// frame after frame of windows opening and closing, text changing and
// blanks in every colour, the emulator must show exactly each frame, at
// each depth, on each kind of terminal and in terminals larger than the
// screen, where everything around the screen stays black.

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>
#include <vector>

#include "console/CodePage437.h"
#include "console/ScreenBuffer.h"
#include "console/terminal/Renderer.h"

namespace console {
namespace {

// Owns one libvterm terminal: Write feeds it bytes, and CellAt, TextAt and Cursor read back what
// it then shows. CellAt and TextAt count columns and rows from 1, as ScreenBuffer does, while
// Cursor returns libvterm's own position, counted from 0. Copying is deleted because two owners
// would free the same terminal twice.
class Emulator {
 public:
  Emulator(int columns, int rows) : terminal_(vterm_new(rows, columns)) {
    // Must be on before the first byte comes in, since glyphs above ASCII arrive as UTF-8 and
    // would otherwise be read as single bytes.
    vterm_set_utf8(terminal_, 1);
    screen_ = vterm_obtain_screen(terminal_);
    // The reset turns autowrap on again, so the sequence that turns it off has to follow it.
    vterm_screen_reset(screen_, 1);
    // Autowrap off, as the terminal device sets it.
    const std::string noWrap = "\x1b[?7l";
    vterm_input_write(terminal_, noWrap.data(), noWrap.size());
  }
  // The screen belongs to the terminal and goes with it; it must not be freed by itself.
  ~Emulator() { vterm_free(terminal_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Write(const std::string& bytes) { vterm_input_write(terminal_, bytes.data(), bytes.size()); }

  VTermScreenCell CellAt(int column, int row) const {
    VTermScreenCell cell{};
    // VTermPos holds the row first and counts from 0, so column 5, row 2 becomes {1, 4}.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  std::string TextAt(int column, int row) const {
    const VTermScreenCell cell = CellAt(column, row);
    std::string text;
    const std::uint32_t c = cell.chars[0];
    // A cell that was erased holds no character. It reads as a space, so a blank counts the same
    // whether it was erased or written.
    if (c == 0) return " ";
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes reach up to U+FFFF, enough for the glyphs of code page 437. The double line
      // U+2550 becomes E2 95 90.
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
    return text;
  }
  VTermPos Cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
    return position;
  }

 private:
  VTerm* terminal_;
  VTermScreen* screen_;
};

// The colour a cell of DOS colour `colour` must show: its 16-colour index,
// or at truecolour its CGA value packed as 0xRRGGBB.
int Expected(ColourDepth depth, int colour) {
  if (depth == ColourDepth::kTrueColour) {
    const Rgb rgb = CgaColour(colour);
    return rgb.red << 16 | rgb.green << 8 | rgb.blue;
  }
  return AnsiColour(colour) + (colour >= 8 ? 8 : 0);
}
// A colour of the other kind gives -1, so an indexed colour at truecolour, or an RGB one at 16
// colours, fails the comparison even if it would look the same.
int Shown(ColourDepth depth, const VTermColor& colour) {
  if (depth == ColourDepth::kTrueColour) {
    if (!VTERM_COLOR_IS_RGB(&colour)) return -1;
    return colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue;
  }
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

// Frames as the programs make them: windows of text over what was there,
// taken away again; text changing in place; rows of one character.
std::vector<ScreenBuffer> Frames() {
  // The fixed seed makes the same frames on each run, so the frame number in a failure message
  // leads back to the same picture.
  std::mt19937 random(1990);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<ScreenBuffer> frames(1);
  ScreenBuffer screen;
  for (int frame = 0; frame < 60; ++frame) {
    const int kind = below(5);
    // The newest frame equals `screen`, so the choice is between the two before it. With three
    // frames the index is 1 or 0; with two it could fall below zero, and a window is drawn
    // instead.
    if (kind == 0 && frames.size() > 2) {
      screen = frames[frames.size() - 2 - static_cast<std::size_t>(below(2))];  // a window closed
    } else if (kind <= 2) {
      const int x1 = 1 + below(70), y1 = 1 + below(20);
      // A window is at least 4 columns by 2 rows and is cut at the screen's edge: from x1 = 70, x2
      // runs from 73 to 80.
      const int x2 = std::min(80, x1 + 3 + below(40)), y2 = std::min(25, y1 + 1 + below(12));
      // Foreground in the low four bits, background in the three above; bit 7 stays clear.
      const auto attribute = static_cast<std::uint8_t>(below(16) | below(8) << 4);
      for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) {
          const bool edge = y == y1 || y == y2 || x == x1 || x == x2;
          // 205 and 186 are the double horizontal and vertical lines. Corners get 205 too, which
          // makes the top and bottom rows long runs of one character.
          screen.SetCell(x, y, edge ? (y == y1 || y == y2 ? 205 : 186) : ' ', attribute);
        }
      }
    } else {
      const int y = 1 + below(25);
      int x = 1 + below(60);
      const auto attribute = static_cast<std::uint8_t>(below(16) | below(8) << 4);
      for (int word = 0; word < 4 && x <= 80; ++word) {
        const int length = 1 + below(8);
        for (int i = 0; i < length && x <= 80; ++i) screen.SetCell(x++, y, static_cast<std::uint8_t>('a' + below(26)), attribute);
        // The limit is drawn anew at each test, so gaps vary in length, from one blank to four,
        // unless the row ends first.
        for (int i = 0; i < 1 + below(4) && x <= 80; ++i) screen.SetCell(x++, y, ' ', attribute);
      }
    }
    frames.push_back(screen);
  }
  // Then pages of text turned, each over the whole of the one before, as a
  // pager and a viewer turn them: the frame drawn as it stands or cleared.
  for (int page = 0; page < 12; ++page) {
    // 0x1E is yellow on blue, 0x07 grey on black. Pages 0, 3, 6 and 9 are blue, so some turns
    // change the background of the whole screen and others only the text.
    const auto attribute = static_cast<std::uint8_t>(page % 3 == 0 ? 0x1E : 0x07);
    screen = ScreenBuffer();
    for (int y = 1; y <= 25; ++y) {
      for (int x = 1; x <= 80; ++x) screen.SetCell(x, y, ' ', attribute);
    }
    for (int y = 2; y <= 24; ++y) {
      screen.SetCell(1, y, 186, attribute);
      screen.SetCell(80, y, 186, attribute);
      if (below(4) == 0) continue;  // an empty line
      int x = 3 + below(12);
      const int end = x + below(60);
      while (x < end && x < 78) {
        const int length = 1 + below(9);
        for (int i = 0; i < length && x < 78; ++i) screen.SetCell(x++, y, static_cast<std::uint8_t>('a' + below(26)), attribute);
        // Steps over one cell, leaving the blank laid down by the fill as the gap between words.
        ++x;
      }
    }
    frames.push_back(screen);
  }
  return frames;
}


TEST(RendererReplay, ATerminalShowsEveryFrameExactly) {
  struct Case {
    const char* name;
    ColourDepth depth;
    DrawingForms options;
    int columns, rows;
  };
  // Each of these two variants takes a single ability away from the xterm set, so a failure in its
  // case alone points to that ability.
  DrawingForms singleByteRepeats = DrawingForms::Xterm();
  singleByteRepeats.canRepeatMultibyte = false;
  DrawingForms defaultBackgroundErases = DrawingForms::Xterm();
  defaultBackgroundErases.erasesInBackground = false;
  const Case cases[] = {
      {"xterm, 16 colours", ColourDepth::k16, DrawingForms::Xterm(), 80, 25},
      {"xterm, truecolour", ColourDepth::kTrueColour, DrawingForms::Xterm(), 80, 25},
      {"no erase, no repeat, no row move", ColourDepth::k16, DrawingForms::Baseline(), 80, 25},
      {"xterm, 100 x 30", ColourDepth::kTrueColour, DrawingForms::Xterm(), 100, 30},
      {"xterm, 81 x 26", ColourDepth::k16, DrawingForms::Xterm(), 81, 26},
      {"no erase, 83 x 27", ColourDepth::k16, DrawingForms::Baseline(), 83, 27},
      {"xterm, 200 x 60", ColourDepth::kTrueColour, DrawingForms::Xterm(), 200, 60},
      {"repeats after a single byte only", ColourDepth::k16, singleByteRepeats, 80, 25},
      {"erases in the default background only", ColourDepth::k16, defaultBackgroundErases, 80, 25},
  };
  const std::vector<ScreenBuffer> frames = Frames();
  for (const Case& c : cases) {
    // One renderer and one emulator serve all frames of a case, so anything a frame leaves wrong
    // on the terminal is still there when the next is drawn.
    Renderer renderer(c.depth, c.options);
    renderer.SetTerminalSize(c.columns, c.rows);
    Emulator emulator(c.columns, c.rows);
    // The screen is centred, with an odd column or row left over at the right or bottom: 100 x 30
    // gives 10 and 2, 83 x 27 gives 1 and 1, 81 x 26 gives 0 and 0.
    const int left = (c.columns - kScreenWidth) / 2;
    const int top = (c.rows - kScreenHeight) / 2;
    for (std::size_t f = 0; f < frames.size(); ++f) {
      const ScreenBuffer& screen = frames[f];
      // Moves the cursor about while keeping it on the screen: frame 12 puts it at column 5, row
      // 13.
      const int cursorX = 1 + static_cast<int>(f * 7 % 80), cursorY = 1 + static_cast<int>(f % 25);
      std::string out;
      renderer.Render(screen, cursorX, cursorY, out);
      emulator.Write(out);
      int wrong = 0;
      for (int row = 1; row <= c.rows && wrong < 3; ++row) {
        for (int column = 1; column <= c.columns && wrong < 3; ++column) {
          const int x = column - left, y = row - top;
          const bool onScreen = x >= 1 && x <= kScreenWidth && y >= 1 && y <= kScreenHeight;
          const std::uint8_t character = onScreen ? screen.Character(x, y) : ' ';
          const int background = onScreen ? (screen.Attribute(x, y) >> 4) & 7 : 0;
          const VTermScreenCell cell = emulator.CellAt(column, row);
          const std::string text = emulator.TextAt(column, row);
          const std::string expected(Utf8Glyph(character));
          bool right = text == expected && Shown(c.depth, cell.bg) == Expected(c.depth, background);
          // A blank shows no foreground, so its foreground may be anything. Cells around the
          // screen count as blanks, which also keeps this lookup from reading outside the buffer.
          if (right && character != ' ') right = Shown(c.depth, cell.fg) == Expected(c.depth, screen.Attribute(x, y) & 15);
          if (!right) {
            ++wrong;
            ADD_FAILURE() << c.name << ", frame " << f << ": cell " << column << ", " << row << " shows '" << text
                          << "', expected '" << expected << "'";
          }
        }
      }
      const VTermPos cursor = emulator.Cursor();
      EXPECT_EQ(cursor.col + 1, cursorX + left) << c.name << ", frame " << f;
      EXPECT_EQ(cursor.row + 1, cursorY + top) << c.name << ", frame " << f;
      // Later frames build on this one and would repeat its faults, so the test goes on to the
      // next case.
      if (wrong > 0) break;
    }
  }
}

}  // namespace
}  // namespace console
