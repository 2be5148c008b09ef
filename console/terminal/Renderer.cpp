#include "console/terminal/Renderer.h"

#include <algorithm>

#include "console/CodePage437.h"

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

}  // namespace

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

void Renderer::MoveTo(int x, int y, std::string& out) {
  if (row_ == y && column_ == x) return;
  if (row_ == y && x == 1) {
    out += '\r';
  } else if (row_ == y && column_ != 0) {
    const int distance = x > column_ ? x - column_ : column_ - x;
    out += "\x1b[";
    if (RelativeMoveLength(distance) < ColumnMoveLength(x)) {
      if (distance != 1) AppendNumber(distance, out);
      out += x > column_ ? 'C' : 'D';
    } else {
      AppendNumber(x, out);
      out += 'G';
    }
  } else if (row_ == y) {
    out += "\x1b[";
    AppendNumber(x, out);
    out += 'G';
  } else if (row_ != 0 && y == row_ + 1 && x == 1) {
    out += "\r\n";  // rows 1 to 25 lie on the terminal, so this never scrolls
  } else {
    out += "\x1b[";
    if (y != 1 || x != 1) AppendNumber(y, out);
    if (x != 1) {
      out += ';';
      AppendNumber(x, out);
    }
    out += 'H';
  }
  column_ = x;
  row_ = y;
}

void Renderer::PutCell(const ScreenBuffer& screen, int x, int y, std::string& out) {
  const std::uint8_t character = screen.Character(x, y);
  const std::uint8_t attribute = screen.Attribute(x, y);
  ChangeStyle(StyleOf(attribute), out);
  out += Utf8Glyph(character);
  shown_.SetCell(x, y, character, attribute);
  // With autowrap off the cursor stays in the last column of an 80-column
  // terminal but moves on in a wider one: after column 80 its column is
  // unknown, its row is not.
  column_ = x < kScreenWidth ? x + 1 : 0;
}

void Renderer::RedrawAll(const ScreenBuffer& screen, std::string& out) {
  out += "\x1b[0m\x1b[H\x1b[2J";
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
        if (screen.Character(x, y) == shown_.Character(x, y) && screen.Attribute(x, y) == shown_.Attribute(x, y)) {
          continue;
        }
        if (row_ == y && column_ != 0 && column_ < x) {
          // Rewriting a short run of unchanged cells in the current colours
          // is cheaper than a cursor move over them.
          std::size_t rewriteLength = 0;
          bool sameStyle = true;
          for (int gap = column_; gap < x && sameStyle; ++gap) {
            sameStyle = StyleOf(shown_.Attribute(gap, y)) == style_;
            rewriteLength += Utf8Glyph(shown_.Character(gap, y)).size();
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
  MoveTo(cursorX, cursorY, out);
}

}  // namespace console
