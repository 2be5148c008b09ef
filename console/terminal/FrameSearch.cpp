#include "console/terminal/FrameSearch.h"

#include <algorithm>
#include <cstring>

namespace console {

namespace {

// Clearing pays only where this many cells change from the row down.
constexpr int kWorthClearing = 20;
// The backgrounds tried for a clear: the most common blanks of the rows
// below the first few rows that change.
constexpr int kClearRowsTried = 4;
constexpr std::size_t kClearBackgroundsTried = 2;
// The frame's text styles tried as the pen to clear in.
constexpr std::size_t kClearingTextStyles = 4;

std::size_t At(int index) { return static_cast<std::size_t>(index); }

}  // namespace

// ---------------------------------------------------------------------------
// The frame's rows

const RowLooks& FrameSearch::Target(int y) {
  RowLooks& looks = target_[At(y)];
  if (!targetKnown_[At(y)]) {
    const ScreenBuffer& after = terminal_->after;
    for (int x = 1; x <= kScreenWidth; ++x) looks[At(x)] = terminal_->costs.LookOf(after.Character(x, y), after.Attribute(x, y));
    looks[At(kEnd)] = kUnknownLook;
    targetKnown_[At(y)] = true;
  }
  return looks;
}

const RowLooks& FrameSearch::Now(int y) {
  RowLooks& looks = now_[At(y)];
  if (!nowKnown_[At(y)]) {
    for (int x = 1; x <= kScreenWidth; ++x) {
      looks[At(x)] = shown_ ? terminal_->costs.LookOf(shown_->Character(x, y), shown_->Attribute(x, y)) : kUnknownLook;
    }
    looks[At(kEnd)] = kUnknownLook;
    nowKnown_[At(y)] = true;
  }
  return looks;
}

// The cells of row y that do not show right; a row whose cells are the
// same as the terminal's costs nothing.
int FrameSearch::Dirty(int y) {
  int& dirty = dirty_[At(y)];
  if (dirty >= 0) return dirty;
  dirty = 0;
  if (shown_ && std::memcmp(shown_->CellPointer(1, y), terminal_->after.CellPointer(1, y), kRowBytes) == 0) return dirty;
  const RowLooks& now = Now(y);
  const RowLooks& target = Target(y);
  for (int x = 1; x <= kScreenWidth; ++x) dirty += now[At(x)] != target[At(x)] ? 1 : 0;
  return dirty;
}

int FrameSearch::BlankCount(int y, int background) {
  std::array<int, 9>& counts = blankCounts_[At(y)];
  if (!blanksCounted_[At(y)]) {
    counts.fill(0);
    const RowLooks& target = Target(y);
    for (int x = 1; x <= kScreenWidth; ++x) {
      if (IsBlankLook(target[At(x)])) ++counts[At(BackgroundOfBlank(target[At(x)]) + 1)];
    }
    blanksCounted_[At(y)] = true;
  }
  return counts[At(background + 1)];
}

// ---------------------------------------------------------------------------
// The frame

Entry FrameSearch::Draw(const SearchTerminal& terminal, const ScreenBuffer* shown, const Entry& start, int cursorX,
                        int cursorY, std::string& out) {
  terminal_ = &terminal;
  shown_ = shown;
  cursorX_ = cursorX;
  cursorY_ = cursorY;
  targetKnown_.fill(false);
  nowKnown_.fill(false);
  blanksCounted_.fill(false);
  dirty_.fill(-1);
  textStylesCounted_.fill(false);
  trail_.Clear();
  bestCost_ = kUnreachable;
  best_ = start;

  dirtyFrom_[At(kScreenHeight + 1)] = 0;
  for (int y = kScreenHeight; y >= 1; --y) dirtyFrom_[At(y)] = dirtyFrom_[At(y + 1)] + Dirty(y);
  const bool known = shown != nullptr;

  // Around the screen the terminal must be black; a clear in any other
  // colour would colour it.
  const bool mustClearInBlack = !known && terminal.surroundAround && terminal.CanClear(terminal.surroundBackground);
  // On a terminal of unknown contents that can clear, a clear always pays.
  backgrounds_.clear();
  if (!known) ClearingBackgrounds(1, backgrounds_);
  const bool clearFirst = !backgrounds_.empty();

  // As it stands, remembering how each row is entered.
  entries_.assign(1, start);
  for (int y = 1; y <= kScreenHeight && !clearFirst; ++y) {
    entering_[At(y)] = entries_;
    if (Dirty(y) > 0) SearchRow(y, Now(y), entries_);
  }
  if (!mustClearInBlack && !clearFirst) Consider(entries_);
  if (dirtyFrom_[1] > 0) {
    asItStands_ = entries_;

    // The screen cleared in one background first (the cursor stays where
    // it is), or everything from the start of a row down where enough
    // below it changes: one search a background, the ways in joining it
    // row by row, since below the clear they all find the same cells.
    const auto worthClearing = [&](int y) { return dirtyFrom_[At(y)] >= kWorthClearing; };
    backgrounds_.clear();
    for (int y = 1, tried = 0; y <= kScreenHeight && tried < kClearRowsTried && worthClearing(y); ++y) {
      if (dirtyFrom_[At(y)] == dirtyFrom_[At(y + 1)]) continue;
      ++tried;
      ClearingBackgrounds(y, found_);
      for (const int background : found_) {
        if (std::find(backgrounds_.begin(), backgrounds_.end(), background) == backgrounds_.end()) {
          backgrounds_.push_back(background);
        }
      }
    }
    if (!known && backgrounds_.empty()) ClearingBackgrounds(1, backgrounds_);
    for (const int background : backgrounds_) {
      if (!clearFirst && !ClearingMayPay(background, start, bestCost_)) continue;
      cleared_.fill(BlankLook(background));
      cleared_[At(kEnd)] = kUnknownLook;
      entries_.clear();
      if (worthClearing(1) || !known) {
        starting_.assign(1, start);
        ClearingPens(starting_, background, pens_);
        for (const int pen : pens_) {
          const int cost = start.cost + terminal.costs.PenChangeLength(Pen::OfKey(start.pen), Pen::OfKey(pen)) +
                           static_cast<int>(kClearScreen.size());
          const int changed = trail_.PenChange(start.trail, start.pen, pen);
          entries_.push_back({start.x, start.y, pen, cost, trail_.Add(changed, {-1, Trail::Kind::kClear})});
        }
      }
      for (int y = 1; y <= kScreenHeight; ++y) {
        if (y >= 2 && known && worthClearing(y)) {
          const std::vector<Entry>& above = entering_[At(y)];
          ClearingPens(above, background, pens_);
          for (const int pen : pens_) {
            const Entry* cheapest = nullptr;
            int cheapestCost = kUnreachable;
            for (const Entry& entry : above) {
              const int cost = entry.cost + terminal.MoveLength(entry.x, entry.y, 1, y) +
                               terminal.costs.PenChangeLength(Pen::OfKey(entry.pen), Pen::OfKey(pen)) +
                               static_cast<int>(kEraseBelow.size());
              if (cost < cheapestCost) {
                cheapest = &entry;
                cheapestCost = cost;
              }
            }
            if (cheapest == nullptr) continue;
            int step = trail_.Move(cheapest->trail, cheapest->x, cheapest->y, 1, y);
            step = trail_.PenChange(step, cheapest->pen, pen);
            entries_.push_back({1, y, pen, cheapestCost, trail_.Add(step, {-1, Trail::Kind::kClearBelow})});
          }
        }
        if (!entries_.empty()) SearchRow(y, cleared_, entries_);
      }
      Consider(entries_);
    }
    if (bestCost_ >= kUnreachable) Consider(asItStands_);
  }

  trail_.Append(out, terminal, best_.trail);
  terminal.AppendMove(out, best_.x, best_.y, cursorX, cursorY);
  // Whatever is written next outside a frame is plain text.
  Pen pen = Pen::OfKey(best_.pen);
  if (pen.lineDrawing) out += terminal.forms.lineDrawingOff;
  pen.lineDrawing = false;
  return {cursorX, cursorY, pen.Key(), bestCost_, -1};
}

void FrameSearch::SearchRow(int y, const RowLooks& now, std::vector<Entry>& entries) {
  next_.clear();
  rows_.Search(*terminal_, y, now, Target(y), Aim(y, &now == &cleared_), entries, trail_, next_);
  entries.swap(next_);
}

// Where the next change below row y begins, the rows below showing the
// terminal's cells or, when `cleared`, blanks; or where the cursor waits.
int FrameSearch::Aim(int y, bool cleared) {
  for (int below = y + 1; below <= kScreenHeight; ++below) {
    if (!cleared && Dirty(below) == 0) continue;
    const RowLooks& now = cleared ? cleared_ : Now(below);
    const RowLooks& target = Target(below);
    for (int x = 1; x <= kScreenWidth; ++x) {
      if (now[At(x)] != target[At(x)]) return x;
    }
  }
  return cursorX_;
}

// The cheapest of the ways `ends` with the cursor then moved to where it waits.
void FrameSearch::Consider(const std::vector<Entry>& ends) {
  const int lineDrawingOff = static_cast<int>(terminal_->forms.lineDrawingOff.size());
  for (const Entry& end : ends) {
    const int cost = end.cost + terminal_->MoveLength(end.x, end.y, cursorX_, cursorY_) +
                     (Pen::OfKey(end.pen).lineDrawing ? lineDrawingOff : 0);
    if (cost < bestCost_) {
      bestCost_ = cost;
      best_ = end;
    }
  }
}

// The backgrounds worth clearing in for rows `first` down, most common blanks first.
void FrameSearch::ClearingBackgrounds(int first, std::vector<int>& backgrounds) {
  std::array<std::pair<int, int>, 9> counts{};  // (count, background)
  for (int background = -1; background < 8; ++background) {
    int count = 0;
    for (int y = first; y <= kScreenHeight; ++y) count += BlankCount(y, background);
    counts[At(background + 1)] = {count, background};
  }
  std::sort(counts.rbegin(), counts.rend());
  backgrounds.clear();
  for (const auto& [count, background] : counts) {
    if (count > 0 && backgrounds.size() < kClearBackgroundsTried && terminal_->CanClear(background)) {
      backgrounds.push_back(background);
    }
  }
  const auto listed = [&](int background) {
    return std::find(backgrounds.begin(), backgrounds.end(), background) != backgrounds.end();
  };
  const int surround = terminal_->surroundBackground;
  if (terminal_->surroundAround && terminal_->CanClear(surround) && !listed(surround)) backgrounds.push_back(surround);
  // Without erasing in colour, a clear shows the default background.
  if (!terminal_->forms.erasesInBackground && terminal_->CanClear(-1) && !listed(-1)) backgrounds.push_back(-1);
}

// The pens to clear in: each entry's with the background changed, the
// plain one, and those of the frame's text on that background.
void FrameSearch::ClearingPens(const std::vector<Entry>& entries, int background, std::vector<int>& pens) {
  pens.clear();
  const auto add = [&](Style style, bool lineDrawing) {
    style.background = background;
    style.reverse = false;
    const int key = Pen{style, lineDrawing}.Key();
    if (std::find(pens.begin(), pens.end(), key) == pens.end()) pens.push_back(key);
  };
  for (const Entry& entry : entries) {
    const Pen pen = Pen::OfKey(entry.pen);
    add(pen.style.value_or(Style{}), pen.lineDrawing);
  }
  add(Style{}, false);
  std::vector<std::pair<int, int>>& texts = textStyles_[At(background + 1)];
  if (!textStylesCounted_[At(background + 1)]) {
    texts.clear();
    for (int y = 1; y <= kScreenHeight; ++y) {
      const RowLooks& target = Target(y);
      for (int x = 1; x <= kScreenWidth; ++x) {
        const int look = target[At(x)];
        if ((look & (kBlankLook | kReversedBlank)) != 0) continue;
        const int code = look & 0xFFF;
        const Style style = StyleOfCode(code);
        if (style.background != background || style.reverse) continue;
        const auto found = std::find_if(texts.begin(), texts.end(), [&](const auto& text) { return text.first == code; });
        if (found == texts.end()) {
          texts.emplace_back(code, 1);
        } else {
          ++found->second;
        }
      }
    }
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    textStylesCounted_[At(background + 1)] = true;
  }
  for (std::size_t i = 0; i < texts.size() && i < kClearingTextStyles; ++i) add(StyleOfCode(texts[i].first), false);
}

// Whether a clear in `background`, of the screen or from a row down, can
// cost less than `known`: its bytes are at least the clear's and those
// of the cells it leaves wrong, a run of one character costing as a
// character and its repeat.
bool FrameSearch::ClearingMayPay(int background, const Entry& start, int known) {
  const int blank = BlankLook(background);
  const ScreenBuffer& after = terminal_->after;
  std::array<int, kScreenHeight + 2> below{};
  for (int y = kScreenHeight; y >= 1; --y) {
    const RowLooks& target = Target(y);
    int bytes = 0;
    for (int x = 1; x <= kScreenWidth;) {
      const int look = target[At(x)];
      int end = x + 1;
      while (end <= kScreenWidth && target[At(end)] == look && after.Character(end, y) == after.Character(x, y)) ++end;
      if (look != blank) {
        const int glyph = terminal_->costs.GlyphLength(after.Character(x, y));
        bytes += std::min((end - x) * glyph, glyph + 3);
      }
      x = end;
    }
    below[At(y)] = below[At(y + 1)] + bytes;
  }
  if (start.cost + static_cast<int>(kClearScreen.size()) + below[1] < known) return true;
  for (int y = 2; y <= kScreenHeight; ++y) {
    for (const Entry& entry : entering_[At(y)]) {
      if (entry.cost + static_cast<int>(kEraseBelow.size()) + below[At(y)] < known) return true;
    }
  }
  return false;
}

}  // namespace console
