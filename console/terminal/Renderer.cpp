#include "console/terminal/Renderer.h"

#include <algorithm>
#include <utility>

namespace console {

Renderer::Renderer(ColourDepth depth, DrawingForms forms)
    : depth_(depth), forms_(std::move(forms)), costs_(depth_, forms_) {}

void Renderer::SetForms(DrawingForms forms) {
  forms_ = std::move(forms);
  costs_.Set(depth_, forms_);
  shownValid_ = false;
}

void Renderer::SetTerminalSize(int columns, int rows) {
  columns_ = std::max(columns, kScreenWidth);
  rows_ = std::max(rows, kScreenHeight);
  originX_ = (columns_ - kScreenWidth) / 2;
  originY_ = (rows_ - kScreenHeight) / 2;
  sizeKnown_ = true;
  shownValid_ = false;
}

void Renderer::StartOver(std::optional<Style>& style, std::string& out) {
  // The terminal's character set and colours are unknown too: start from
  // the normal set.
  out += forms_.lineDrawingOff;
  lineDrawing_ = false;
  style.reset();
  const bool around = columns_ > kScreenWidth || rows_ > kScreenHeight;
  if (!around || (forms_.erasesInBackground && forms_.canEraseBelow)) return;
  // The black around the screen, where no erase can make it.
  Style black = StyleOf(0x00);
  black.blink = false;
  AppendStyleChange(out, depth_, std::nullopt, black);
  style = black;
  for (int row = 1; row <= rows_; ++row) {
    const bool besideScreen = row > originY_ && row <= originY_ + kScreenHeight;
    AppendCursorMove(out, {}, 0, 0, 1, row);
    if (!besideScreen) {
      out.append(static_cast<std::size_t>(columns_), ' ');
      continue;
    }
    out.append(static_cast<std::size_t>(originX_), ' ');
    const int right = columns_ - originX_ - kScreenWidth;
    if (right > 0) {
      AppendCursorMove(out, {}, 0, 0, originX_ + kScreenWidth + 1, row);
      out.append(static_cast<std::size_t>(right), ' ');
    }
  }
}

void Renderer::Render(const ScreenBuffer& screen, int cursorX, int cursorY, std::string& out) {
  Pen pen{style_, lineDrawing_};
  Entry start{column_, row_, 0, 0, -1};
  if (!shownValid_) {
    start.x = start.y = 0;
    StartOver(pen.style, out);
    pen.lineDrawing = false;
  }
  start.pen = pen.Key();
  const SearchTerminal terminal{
      forms_,
      costs_,
      screen,
      originX_,
      originY_,
      sizeKnown_,
      columns_ > originX_ + kScreenWidth,
      columns_ > originX_ + kScreenWidth || rows_ > originY_ + kScreenHeight || originX_ > 0 || originY_ > 0,
      StyleOf(0x00).background,
  };
  const Entry end = search_.Draw(terminal, shownValid_ ? &shown_ : nullptr, start, cursorX, cursorY, out);
  shown_ = screen;
  shownValid_ = true;
  const Pen left = Pen::OfKey(end.pen);
  if (left.style) style_ = *left.style;
  lineDrawing_ = false;
  column_ = cursorX;
  row_ = cursorY;
}

}  // namespace console
