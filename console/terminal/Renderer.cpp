#include "console/terminal/Renderer.h"

#include <algorithm>


namespace console {

namespace {

void AppendNumber(int number, std::string& out) { out += std::to_string(number); }

void AppendParameter(std::string_view parameter, std::string& parameters) {
  if (!parameters.empty()) parameters += ';';
  parameters += parameter;
}

int DigitCount(int number) { return number >= 100 ? 3 : number >= 10 ? 2 : 1; }

// Bytes of a relative move over `distance` columns ("CSI n C" or "CSI n D",
// n left out for 1) and of an absolute column move to `x` ("CSI x G").
int RelativeMoveLength(int distance) { return distance == 1 ? 3 : 3 + DigitCount(distance); }
int ColumnMoveLength(int x) { return 3 + DigitCount(x); }

// Erasing the rest of a row, and the rest of the screen.
constexpr std::string_view kEraseToRowEnd = "\x1b[K";
constexpr std::string_view kEraseBelow = "\x1b[J";

}  // namespace

Renderer::Renderer(ColourDepth depth, RendererOptions options) : depth_(depth), options_(std::move(options)) {}

Renderer::Style Renderer::StyleOf(std::uint8_t attribute) const {
  const int text = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  Style style;
  style.blink = (attribute & 0x80) != 0;
  switch (depth_) {
    case ColourDepth::kTrueColour:
    case ColourDepth::k256:
    case ColourDepth::k16:
      style.foreground = text;
      style.background = background;
      break;
    case ColourDepth::k8:
      style.foreground = text & 7;
      style.bold = text >= 8;
      style.background = background;
      break;
    case ColourDepth::kMonochrome:
      // Anything on a background shows in reverse, so that highlights and
      // bars stay visible; bright text on black shows bold.
      style.reverse = background != 0;
      style.bold = background == 0 && text >= 8;
      break;
  }
  return style;
}

void Renderer::AppendColour(bool foreground, int colour, std::string& parameters) const {
  std::string parameter;
  switch (depth_) {
    case ColourDepth::kTrueColour: {
      const Rgb rgb = CgaColour(colour);
      parameter = foreground ? "38;2;" : "48;2;";
      AppendNumber(rgb.red, parameter);
      parameter += ';';
      AppendNumber(rgb.green, parameter);
      parameter += ';';
      AppendNumber(rgb.blue, parameter);
      break;
    }
    case ColourDepth::k256:
      parameter = foreground ? "38;5;" : "48;5;";
      AppendNumber(Nearest256Colour(colour), parameter);
      break;
    case ColourDepth::k16:
      AppendNumber((foreground ? (colour >= 8 ? 90 : 30) : 40) + AnsiColour(colour), parameter);
      break;
    case ColourDepth::k8:
      AppendNumber((foreground ? 30 : 40) + AnsiColour(colour), parameter);
      break;
    case ColourDepth::kMonochrome:
      return;
  }
  AppendParameter(parameter, parameters);
}

void Renderer::ChangeStyle(const Style& style, std::string& out) {
  if (style == style_) return;
  // From a reset: everything that is on.
  std::string fromReset = "0";
  if (style.bold) AppendParameter("1", fromReset);
  if (style.blink) AppendParameter("5", fromReset);
  if (style.reverse) AppendParameter("7", fromReset);
  if (style.foreground >= 0) AppendColour(true, style.foreground, fromReset);
  if (style.background >= 0) AppendColour(false, style.background, fromReset);
  // From the current state: only what differs.
  std::string changes;
  if (style.bold != style_.bold) AppendParameter(style.bold ? "1" : "22", changes);
  if (style.blink != style_.blink) AppendParameter(style.blink ? "5" : "25", changes);
  if (style.reverse != style_.reverse) AppendParameter(style.reverse ? "7" : "27", changes);
  if (style.foreground != style_.foreground) {
    if (style.foreground < 0) AppendParameter("39", changes);
    else AppendColour(true, style.foreground, changes);
  }
  if (style.background != style_.background) {
    if (style.background < 0) AppendParameter("49", changes);
    else AppendColour(false, style.background, changes);
  }
  out += "\x1b[";
  out += changes.size() <= fromReset.size() ? changes : fromReset;
  out += 'm';
  style_ = style;
}

// The move along the current row from the cursor's column to x.
std::string Renderer::ColumnMove(int x) const {
  std::string move;
  if (column_ == x) return move;
  if (x == 1) return "\r";
  move = "\x1b[";
  const int distance = x > column_ ? x - column_ : column_ - x;
  if (column_ != 0 && RelativeMoveLength(distance) < ColumnMoveLength(x)) {
    if (distance != 1) AppendNumber(distance, move);
    move += x > column_ ? 'C' : 'D';
  } else {
    AppendNumber(x, move);
    move += 'G';
  }
  return move;
}

void Renderer::MoveTo(int x, int y, std::string& out) {
  if (row_ == y && column_ == x) return;
  if (row_ == y) {
    out += ColumnMove(x);
  } else {
    std::string move = "\x1b[";
    if (y != 1 || x != 1) AppendNumber(y, move);
    if (x != 1) {
      move += ';';
      AppendNumber(x, move);
    }
    move += 'H';
    // A line feed keeps the column, and rows 1 to 25 lie on the terminal,
    // so going down a row or two this way never scrolls.
    if (row_ != 0 && y > row_ && y - row_ <= 2) {
      const std::string lineFeeds(static_cast<std::size_t>(y - row_), '\n');
      const std::string down = x == 1 && column_ != 1 ? "\r" + lineFeeds : lineFeeds + ColumnMove(x);
      if (down.size() < move.size()) move = down;
    }
    out += move;
  }
  column_ = x;
  row_ = y;
}

bool Renderer::IsBlank(std::uint8_t character) const {
  return character == ' ' || character == 0 || character == 255;
}

bool Renderer::LooksSame(const ScreenBuffer& a, const ScreenBuffer& b, int x, int y) const {
  const std::uint8_t character = a.Character(x, y);
  const std::uint8_t attribute = a.Attribute(x, y);
  if (character == b.Character(x, y) && attribute == b.Attribute(x, y)) return true;
  if (!IsBlank(character) || !IsBlank(b.Character(x, y))) return false;
  const Style one = StyleOf(attribute);
  const Style other = StyleOf(b.Attribute(x, y));
  if (one.reverse || other.reverse) return one == other;
  return one.background == other.background;
}

Renderer::Style Renderer::DrawingStyle(std::uint8_t character, std::uint8_t attribute) const {
  const Style style = StyleOf(attribute);
  if (IsBlank(character) && !style.reverse && !style_.reverse && style.background == style_.background) return style_;
  return style;
}

void Renderer::SetLineDrawing(bool on, std::string& out) {
  if (on == lineDrawing_) return;
  out += on ? options_.lineDrawingOn : options_.lineDrawingOff;
  lineDrawing_ = on;
}

void Renderer::PutCell(const ScreenBuffer& screen, int x, int y, std::string& out) {
  const std::uint8_t character = screen.Character(x, y);
  const std::uint8_t attribute = screen.Attribute(x, y);
  ChangeStyle(DrawingStyle(character, attribute), out);
  const GlyphTable::Glyph& glyph = options_.glyphs[character];
  SetLineDrawing(glyph.lineDrawing, out);
  out += glyph.bytes;
  shown_.SetCell(x, y, character, attribute);
  // With autowrap off the cursor stays in the last column of an 80-column
  // terminal but moves on in a wider one: after column 80 its column is
  // unknown, its row is not.
  column_ = x < kScreenWidth ? x + 1 : 0;
}

bool Renderer::TryErase(const ScreenBuffer& screen, int x, int y, int& end, std::string& out) {
  const std::uint8_t character = screen.Character(x, y);
  if (!IsBlank(character)) return false;
  const Style look = StyleOf(screen.Attribute(x, y));
  if (look.reverse || (look.background >= 0 && !options_.erasesInBackground)) return false;
  int differing = 0;
  end = x;
  for (; end <= kScreenWidth && IsBlank(screen.Character(end, y)); ++end) {
    const Style other = StyleOf(screen.Attribute(end, y));
    if (other.reverse || other.background != look.background) break;
    if (!LooksSame(screen, shown_, end, y)) ++differing;
  }
  // With every row below blank in the same look too, one erase does the rest of the screen.
  bool restBlank = end > kScreenWidth && options_.canEraseBelow;
  int differingBelow = 0;
  for (int below = y + 1; restBlank && below <= kScreenHeight; ++below) {
    for (int cell = 1; restBlank && cell <= kScreenWidth; ++cell) {
      const Style other = StyleOf(screen.Attribute(cell, below));
      restBlank = IsBlank(screen.Character(cell, below)) && !other.reverse && other.background == look.background;
      if (!LooksSame(screen, shown_, cell, below)) ++differingBelow;
    }
  }
  std::string erase;
  if (restBlank) {
    erase = kEraseBelow;
    differing += differingBelow;
  } else if (end > kScreenWidth && options_.canEraseToRowEnd) {
    erase = kEraseToRowEnd;
  } else if (options_.canEraseCharacters) {
    erase = "\x1b[" + std::to_string(end - x) + "X";
  } else {
    return false;
  }
  // Writing a few blanks is as cheap as the erase.
  if (differing <= static_cast<int>(erase.size())) return false;
  MoveTo(x, y, out);
  ChangeStyle(DrawingStyle(character, screen.Attribute(x, y)), out);
  out += erase;  // the cursor stays where it is
  for (int cell = x; cell < end; ++cell) shown_.SetCell(cell, y, screen.Character(cell, y), screen.Attribute(cell, y));
  if (restBlank) {
    for (int below = y + 1; below <= kScreenHeight; ++below) {
      for (int cell = 1; cell <= kScreenWidth; ++cell) {
        shown_.SetCell(cell, below, screen.Character(cell, below), screen.Attribute(cell, below));
      }
    }
  }
  return true;
}

void Renderer::RedrawAll(const ScreenBuffer& screen, std::string& out) {
  out += "\x1b[0m\x1b[H\x1b[2J";
  // The terminal's line-drawing state is unknown too: start from the normal set.
  lineDrawing_ = true;
  SetLineDrawing(false, out);
  style_ = Style{};
  column_ = 1;
  row_ = 1;
  for (int y = 1; y <= kScreenHeight; ++y) {
    MoveTo(1, y, out);
    for (int x = 1; x <= kScreenWidth; ++x) PutCell(screen, x, y, out);
  }
  shownValid_ = true;
}

void Renderer::Render(const ScreenBuffer& screen, int cursorX, int cursorY, std::string& out) {
  if (!shownValid_) {
    RedrawAll(screen, out);
  } else {
    for (int y = 1; y <= kScreenHeight; ++y) {
      for (int x = 1; x <= kScreenWidth; ++x) {
        if (LooksSame(screen, shown_, x, y)) continue;
        if (int end = 0; TryErase(screen, x, y, end, out)) {
          x = end - 1;
          continue;
        }
        if (row_ == y && column_ != 0 && column_ < x) {
          // Rewriting a short run of unchanged cells in the current colours
          // is cheaper than a cursor move over them.
          std::size_t rewriteLength = 0;
          bool sameStyle = true;
          for (int gap = column_; gap < x && sameStyle; ++gap) {
            const std::uint8_t character = shown_.Character(gap, y);
            const GlyphTable::Glyph& glyph = options_.glyphs[character];
            sameStyle = DrawingStyle(character, shown_.Attribute(gap, y)) == style_ && glyph.lineDrawing == lineDrawing_;
            rewriteLength += glyph.bytes.size();
          }
          const int distance = x - column_;
          const auto moveLength =
              static_cast<std::size_t>(std::min(RelativeMoveLength(distance), ColumnMoveLength(x)));
          if (sameStyle && rewriteLength <= moveLength) {
            for (int gap = column_; gap < x; ++gap) PutCell(shown_, gap, y, out);
          }
        }
        MoveTo(x, y, out);
        PutCell(screen, x, y, out);
      }
    }
  }
  // Whatever is written next outside a frame is plain text.
  SetLineDrawing(false, out);
  MoveTo(cursorX, cursorY, out);
}

}  // namespace console
