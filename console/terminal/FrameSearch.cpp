#include "console/terminal/FrameSearch.h"

#include <algorithm>
#include <cstring>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace console {

namespace {

// Clearing pays only where this many cells change from the row down.
constexpr int kWorthClearing = 20;
// The backgrounds tried for a clear: the most common blanks of the rows
// below the first few rows that change.
constexpr int kClearRowsTried = 4;
constexpr std::size_t kClearBackgroundsTried = 2;
// Changes to fewer cells are drawn as they stand first, and cleared only
// after, where a clear may still pay.
constexpr int kLargeChange = 2 * kScreenWidth;
// The least a frame as it stands can cost, less than what it costs by up
// to about one part in this.
constexpr int kLooseness = 7;
// The frame's text styles tried as the pen to clear in.
constexpr std::size_t kClearingTextStyles = 1;

std::size_t At(int index) { return static_cast<std::size_t>(index); }

void GiveBackFreeMemory() {
#ifdef __GLIBC__
  malloc_trim(0);  // freed memory stays with the process until asked for
#endif
}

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
  firstChange_[At(y)] = 0;
  if (shown_ && std::memcmp(shown_->CellPointer(1, y), terminal_->after.CellPointer(1, y), kRowBytes) == 0) return dirty;
  const RowLooks& now = Now(y);
  const RowLooks& target = Target(y);
  for (int x = kScreenWidth; x >= 1; --x) {
    if (now[At(x)] == target[At(x)]) continue;
    ++dirty;
    firstChange_[At(y)] = x;
  }
  return dirty;
}

const std::array<int, 9>& FrameSearch::BlanksFrom(int y) {
  for (; blanksFromRow_ > y; --blanksFromRow_) {
    const int row = blanksFromRow_ - 1;
    std::array<int, 9>& counts = blanksFrom_[At(row)];
    counts = blanksFrom_[At(row + 1)];
    const RowLooks& target = Target(row);
    for (int x = 1; x <= kScreenWidth; ++x) {
      if (IsBlankLook(target[At(x)])) ++counts[At(BackgroundOfBlank(target[At(x)]) + 1)];
    }
  }
  return blanksFrom_[At(y)];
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
  blanksFrom_[At(kScreenHeight + 1)].fill(0);
  blanksFromRow_ = kScreenHeight + 1;
  dirty_.fill(-1);
  leastAsItStands_.fill(-1);
  textStylesCounted_.fill(false);
  trail_.Clear();
  bestCost_ = kUnreachable;
  bestCleared_ = false;
  best_ = start;
  enteredRows_ = 0;

  dirtyFrom_[At(kScreenHeight + 1)] = 0;
  for (int y = kScreenHeight; y >= 1; --y) dirtyFrom_[At(y)] = dirtyFrom_[At(y + 1)] + Dirty(y);
  if (shown == nullptr) {
    // On a terminal of unknown contents that can clear, a clear always
    // pays; around the screen the terminal must be black, and a clear in
    // any other colour would colour it.
    ClearingBackgrounds(1, backgrounds_);
    WorkOutLeastCleared(kUnreachable);
    if (!backgrounds_.empty()) {
      for (const int background : backgrounds_) Cleared(background, start, 1, 1);
    } else {
      AsItStands(start);
      if (!(terminal.surroundAround && terminal.CanClear(terminal.surroundBackground))) Consider(entries_, false);
    }
  } else if (dirtyFrom_[1] == 0) {
    AsItStands(start);  // nothing to draw: at most the cursor moves
  } else if (dirtyFrom_[1] < kLargeChange) {
    // A small change: as it stands, then a clear only where it may pay.
    ChooseClearingBackgrounds();
    AsItStands(start);
    if (WorkOutLeastCleared(bestCost_)) {
      for (std::size_t i = 0; i < backgrounds_.size(); ++i) {
        if (clearingMayPay_[i] && ClearingMayPay(backgrounds_[i], start, bestCost_, 1, enteredRows_)) {
          Cleared(backgrounds_[i], start, 1, enteredRows_);
        }
      }
    }
  } else {
    ChooseClearingBackgrounds();
    WorkOutLeastCleared(kUnreachable);
    WorkOutLeastFrom();
    // Where a clear may well cost less than the frame as it stands, it goes
    // first: the ways as it stands that cannot beat it are then left out
    // early. Above the first row that changes, the ways in as it stands are
    // known without a search: where the frame starts. (The least a clear
    // can cost comes close to what it does cost; the least as it stands is
    // the looser of the two.)
    int firstChange = 1;
    while (Dirty(firstChange) == 0) ++firstChange;
    for (int y = 1; y <= firstChange; ++y) entering_[At(y)].assign(1, start);
    enteredRows_ = firstChange;
    const int asItStands = LeastAsItStands(1);
    std::vector<bool>& first = clearedFirst_;
    first.assign(backgrounds_.size(), false);
    for (std::size_t i = 0; i < backgrounds_.size(); ++i) {
      if (leastCleared_[i][At(firstChange)] * kLooseness < asItStands * (kLooseness + 1) &&
          ClearingMayPay(backgrounds_[i], start, bestCost_, 1, firstChange)) {
        Cleared(backgrounds_[i], start, 1, firstChange);
        first[i] = true;
      }
    }
    AsItStands(start);
    // Then cleared from the rows below, where that may still pay.
    for (std::size_t i = 0; i < backgrounds_.size(); ++i) {
      const int from = first[i] ? firstChange + 1 : 1;
      if (ClearingMayPay(backgrounds_[i], start, bestCost_, from, enteredRows_)) {
        Cleared(backgrounds_[i], start, from, enteredRows_);
      }
    }
  }
  if (bestCost_ >= kUnreachable) Consider(entries_, false);  // only as it stands, nothing known to beat it

  trail_.Append(out, terminal, best_.trail);
  terminal.AppendMove(out, best_.x, best_.y, cursorX, cursorY);
  // A frame of many colours (the first, often) needs more than the next
  // ones: that memory goes back to the system, not kept by every reader.
  const bool released = rows_.ReleaseLarge();
  if (trail_.ReleaseLarge() || released) GiveBackFreeMemory();
  // Whatever is written next outside a frame is plain text.
  Pen pen = Pen::OfKey(best_.pen);
  if (pen.lineDrawing) out += terminal.forms.lineDrawingOff;
  pen.lineDrawing = false;
  return {cursorX, cursorY, pen.Key(), bestCost_, -1};
}

bool FrameSearch::WorthClearing(int y) const { return dirtyFrom_[At(y)] >= kWorthClearing; }

// The backgrounds tried for a clear: the most common blanks of the rows
// below the first few rows that change.
void FrameSearch::ChooseClearingBackgrounds() {
  backgrounds_.clear();
  for (int y = 1, tried = 0; y <= kScreenHeight && tried < kClearRowsTried && WorthClearing(y); ++y) {
    if (dirtyFrom_[At(y)] == dirtyFrom_[At(y + 1)]) continue;
    ++tried;
    ClearingBackgrounds(y, found_);
    for (const int background : found_) {
      if (std::find(backgrounds_.begin(), backgrounds_.end(), background) == backgrounds_.end()) {
        backgrounds_.push_back(background);
      }
    }
  }
}

// The least the rest costs from each row on: as it stands, or as it
// stands down to a row and cleared from there.
void FrameSearch::WorkOutLeastFrom() {
  leastFrom_[At(kScreenHeight + 1)] = 0;
  for (int y = kScreenHeight; y >= 1; --y) {
    leastFrom_[At(y)] = LeastAsItStands(y) - LeastAsItStands(y + 1) + leastFrom_[At(y + 1)];
    if (y >= 2 && WorthClearing(y)) {
      for (const auto& least : leastCleared_) {
        leastFrom_[At(y)] = std::min(leastFrom_[At(y)], static_cast<int>(kEraseBelow.size()) + least[At(y)]);
      }
    }
  }
}

// The least bounds for each background tried; false when every clear
// costs `cap` or more.
bool FrameSearch::WorkOutLeastCleared(int cap) {
  leastCleared_.resize(backgrounds_.size());
  firstCleared_.resize(backgrounds_.size());
  clearedEntering_.resize(backgrounds_.size());
  clearedUnbounded_.assign(backgrounds_.size(), false);
  clearedEnds_.resize(backgrounds_.size());
  for (auto& rows : clearedEntering_) {
    for (auto& ways : rows) ways.clear();
  }
  clearingMayPay_.assign(backgrounds_.size(), false);
  bool mayPay = false;
  for (std::size_t i = 0; i < backgrounds_.size(); ++i) {
    clearingMayPay_[i] = ClearingLowerBounds(backgrounds_[i], leastCleared_[i], firstCleared_[i], cap);
    mayPay = mayPay || clearingMayPay_[i];
  }
  return mayPay;
}

// The rows as they stand, remembering how each row is entered; a search
// that cannot beat what is known stops.
void FrameSearch::AsItStands(const Entry& start) {
  entries_.assign(1, start);
  enteredRows_ = 0;
  for (int y = 1; y <= kScreenHeight; ++y) {
    entering_[At(y)] = entries_;
    enteredRows_ = y;
    if (Dirty(y) == 0) continue;
    // A way as it stands that costs as much as the best known still wins.
    const int bound = bestCost_ >= kUnreachable ? kUnreachable : bestCost_ + 1 - leastFrom_[At(y + 1)];
    const int aim = Aim(y, nullptr);
    SearchRow(y, Now(y), aim, bound, entries_);
    if (entries_.empty()) return;
  }
  Consider(entries_, false);
}

// Cleared in one background: the whole screen first (the cursor stays
// where it is), when `from` is the first row, and everything from the
// start of a row down, from row `from` to `to`, where enough below it
// changes: one search a background, the ways in joining it row by row,
// since below the clear they all find the same cells.
void FrameSearch::Cleared(int background, const Entry& start, int from, int to) {
  const SearchTerminal& terminal = *terminal_;
  cleared_.fill(BlankLook(background));
  cleared_[At(kEnd)] = kUnknownLook;
  const std::size_t index = LeastClearedIndex(background);
  const std::array<int, kScreenHeight + 2>& least = leastCleared_[index];
  const std::array<int, kScreenHeight + 2>& clearedFirst = firstCleared_[index];
  // A search from the first row remembers how it enters each row, so that
  // a later one from rows below takes only the ways in it cannot match.
  std::array<std::vector<Entry>, kScreenHeight + 2>& earlier = clearedEntering_[index];
  const bool first = from == 1;
  if (first) clearedUnbounded_[index] = bestCost_ >= kUnreachable;
  // Below the last row a later search clears from, its ways may follow
  // the first search's.
  int lastClearBelow = 0;
  for (int y = std::max(from, 2); !first && y <= to; ++y) {
    if (!ClearsBelow(y)) continue;
    ClearingPens(entering_[At(y)], background, pens_);
    for (const int pen : pens_) {
      int cost = 0;
      if (ClearBelowFrom(y, pen, least[At(y)], earlier[At(y)], false, cost) != nullptr) lastClearBelow = y;
    }
  }
  clearing_.clear();
  if (from == 1 && (WorthClearing(1) || shown_ == nullptr)) {
    starting_.assign(1, start);
    ClearingPens(starting_, background, pens_);
    for (const int pen : pens_) {
      const int cost = start.cost + terminal.costs.PenChangeLength(start.pen, pen) + static_cast<int>(kClearScreen.size());
      if (cost + least[1] >= bestCost_) continue;  // cannot beat what is known
      const int changed = trail_.PenChange(start.trail, start.pen, pen);
      clearing_.push_back({start.x, start.y, pen, cost, trail_.Add(changed, {-1, Trail::Kind::kClear})});
    }
  }
  for (int y = 1; y <= kScreenHeight; ++y) {
    if (y >= std::max(from, 2) && y <= to && ClearsBelow(y)) {
      ClearingPens(entering_[At(y)], background, pens_);
      for (const int pen : pens_) {
        int cost = 0;
        const Entry* cheapest = ClearBelowFrom(y, pen, least[At(y)], earlier[At(y)], first, cost);
        if (cheapest == nullptr) continue;
        int step = trail_.Move(cheapest->trail, cheapest->x, cheapest->y, 1, y);
        step = trail_.PenChange(step, cheapest->pen, pen);
        clearing_.push_back({1, y, pen, cost, trail_.Add(step, {-1, Trail::Kind::kClearBelow})});
      }
    }
    if (first) {
      earlier[At(y)] = clearing_;
    } else {
      DropMatched(earlier[At(y)], clearing_);
      if (y > lastClearBelow && clearedUnbounded_[index]) {
        if (clearing_.empty()) return;  // nothing joins below
        int shift = 0;
        if (Follows(earlier[At(y)], clearing_, shift)) {
          return ConsiderFollowing(earlier[At(y)], clearing_, clearedEnds_[index], shift);
        }
      }
    }
    if (clearing_.empty()) continue;
    const int bound = bestCost_ >= kUnreachable ? kUnreachable : bestCost_ - least[At(y + 1)];
    SearchRow(y, cleared_, Aim(y, &clearedFirst), bound, clearing_);
  }
  if (first) clearedEnds_[index] = clearing_;
  Consider(clearing_, true);
}

bool FrameSearch::ClearsBelow(int y) const { return shown_ != nullptr && WorthClearing(y); }

// The cheapest of the ways into row y to its start in `pen`, everything
// from there down erased, and what that costs; nullptr where it cannot
// beat what is known, or, in a later search, where the first one's ways
// into the row get there for no more.
const Entry* FrameSearch::ClearBelowFrom(int y, int pen, int leastBelow, const std::vector<Entry>& earlier, bool first,
                                         int& cost) const {
  const SearchTerminal& terminal = *terminal_;
  const Entry* cheapest = nullptr;
  cost = kUnreachable;
  for (const Entry& entry : entering_[At(y)]) {
    const int way = entry.cost + terminal.MoveLength(entry.x, entry.y, 1, y) +
                    terminal.costs.PenChangeLength(entry.pen, pen) + static_cast<int>(kEraseBelow.size());
    if (way < cost) {
      cheapest = &entry;
      cost = way;
    }
  }
  if (cheapest == nullptr || cost + leastBelow >= bestCost_) return nullptr;  // cannot beat what is known
  if (!first && ReachedBefore(earlier, y, pen, cost)) return nullptr;
  return cheapest;
}

// Whether `ways` are `earlier`'s, one for one, in the same places and
// pens, each dearer by `shift` (a cheaper way costs less than nothing):
// from there on the same cells cost the same from the same places, so a
// search finds what the earlier one found, `shift` dearer. The earlier
// one was bounded by nothing, the later one only by what is known; what
// it would leave out cannot beat that.
bool FrameSearch::Follows(const std::vector<Entry>& earlier, const std::vector<Entry>& ways, int& shift) {
  if (earlier.size() != ways.size() || ways.empty()) return false;
  shift = ways.front().cost - earlier.front().cost;
  for (std::size_t i = 0; i < ways.size(); ++i) {
    if (ways[i].x != earlier[i].x || ways[i].pen != earlier[i].pen || ways[i].cost - earlier[i].cost != shift) return false;
  }
  return true;
}

// The ends of the first search, reached from `earlier`, as ends of the
// ways that follow them; the one chosen takes the steps after its way's
// counterpart in `earlier` after its own.
void FrameSearch::ConsiderFollowing(const std::vector<Entry>& earlier, const std::vector<Entry>& ways,
                                    const std::vector<Entry>& ends, int shift) {
  following_ = ends;
  for (Entry& end : following_) end.cost += shift;
  const int known = bestCost_;
  Consider(following_, true);
  if (bestCost_ == known) return;
  roots_.clear();
  grafts_.clear();
  for (std::size_t i = 0; i < ways.size(); ++i) {
    roots_.push_back(earlier[i].trail);
    grafts_.push_back(ways[i].trail);
  }
  best_.trail = trail_.Graft(best_.trail, roots_, grafts_);
}

void FrameSearch::SearchRow(int y, const RowLooks& now, int aim, int bound, std::vector<Entry>& entries) {
  next_.clear();
  rows_.Search(*terminal_, y, now, Target(y), aim, bound, entries, trail_, next_);
  entries.swap(next_);
}

// Where the next change below row y begins, the rows below showing the
// terminal's cells or, cleared, blanks; or where the cursor waits.
int FrameSearch::Aim(int y, const std::array<int, kScreenHeight + 2>* cleared) {
  for (int below = y + 1; below <= kScreenHeight; ++below) {
    const int first = cleared != nullptr ? (*cleared)[At(below)] : (Dirty(below) > 0 ? firstChange_[At(below)] : 0);
    if (first != 0) return first;
  }
  return cursorX_;
}

// Whether one of the ways into row y, cleared, can be at the row's start
// in `pen` for no more than `cost`.
bool FrameSearch::ReachedBefore(const std::vector<Entry>& ways, int y, int pen, int cost) const {
  for (const Entry& way : ways) {
    if (way.cost + terminal_->MoveLength(way.x, way.y, 1, y) + terminal_->costs.PenChangeLength(way.pen, pen) <= cost) {
      return true;
    }
  }
  return false;
}

// Below the rows it clears, a later search finds the same cells as the
// search from the first row: a way of its into a row that one entered
// at the same place and pen for no more can only follow it.
void FrameSearch::DropMatched(const std::vector<Entry>& earlier, std::vector<Entry>& ways) {
  const auto matched = [&](const Entry& way) {
    return std::any_of(earlier.begin(), earlier.end(), [&](const Entry& known) {
      return known.x == way.x && known.pen == way.pen && known.cost <= way.cost;
    });
  };
  ways.erase(std::remove_if(ways.begin(), ways.end(), matched), ways.end());
}

// Of two ways that cost the same, the one that leaves the terminal's
// cells as they stand wins, whichever was searched first.
void FrameSearch::Consider(const std::vector<Entry>& ends, bool cleared) {
  const int lineDrawingOff = static_cast<int>(terminal_->forms.lineDrawingOff.size());
  for (const Entry& end : ends) {
    const int cost = end.cost + terminal_->MoveLength(end.x, end.y, cursorX_, cursorY_) +
                     (Pen::OfKey(end.pen).lineDrawing ? lineDrawingOff : 0);
    if (cost < bestCost_ || (!cleared && bestCleared_ && cost == bestCost_)) {
      bestCost_ = cost;
      best_ = end;
      bestCleared_ = cleared;
    }
  }
}

// The backgrounds worth clearing in for rows `first` down, most common blanks first.
void FrameSearch::ClearingBackgrounds(int first, std::vector<int>& backgrounds) {
  std::array<std::pair<int, int>, 9> counts{};  // (count, background)
  const std::array<int, 9>& blanks = BlanksFrom(first);
  for (int background = -1; background < 8; ++background) counts[At(background + 1)] = {blanks[At(background + 1)], background};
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

// Whether a clear in `background`, of the screen (when `from` is the first
// row) or from a row down, from `from` to `to`, can cost less than `known`.
bool FrameSearch::ClearingMayPay(int background, const Entry& start, int known, int from, int to) {
  const std::array<int, kScreenHeight + 2>& least = leastCleared_[LeastClearedIndex(background)];
  if (from == 1 && start.cost + static_cast<int>(kClearScreen.size()) + least[1] < known) return true;
  for (int y = std::max(from, 2); y <= to; ++y) {
    for (const Entry& entry : entering_[At(y)]) {
      if (entry.cost + static_cast<int>(kEraseBelow.size()) + least[At(y)] < known) return true;
    }
  }
  return false;
}

std::size_t FrameSearch::LeastClearedIndex(int background) const {
  return static_cast<std::size_t>(std::find(backgrounds_.begin(), backgrounds_.end(), background) - backgrounds_.begin());
}

// The least the rows from each one down cost once cleared in `background`:
// the cells the clear leaves wrong (a run of one character costing as a
// character and its repeat), the way past the blanks between them
// (rewritten or skipped), and the moves from each row with cells to put
// right to the next, which start after the last of them.
bool FrameSearch::ClearingLowerBounds(int background, std::array<int, kScreenHeight + 2>& below,
                                      std::array<int, kScreenHeight + 2>& firsts, int cap) {
  const int blank = BlankLook(background);
  const ScreenBuffer& after = terminal_->after;
  const int repeatLength = terminal_->forms.canRepeat ? 3 : kUnreachable;
  below.fill(0);
  firsts.fill(0);
  int nextRow = 0;  // the next row down with cells to put right, and its first
  int nextFirst = 0;
  const int cheapestStart = static_cast<int>(std::min(kClearScreen.size(), kEraseBelow.size()));
  for (int y = kScreenHeight; y >= 1; --y) {
    // The rows below already cost as much as `cap`: so would any clear above.
    if (cheapestStart + below[At(y + 1)] >= cap) return false;
    const RowLooks& target = Target(y);
    int bytes = 0;
    int first = 0;
    int last = 0;
    int gap = 0;  // the bytes of the blanks since the last cell to put right
    for (int x = 1; x <= kScreenWidth;) {
      const int look = target[At(x)];
      int end = x + 1;
      while (end <= kScreenWidth && target[At(end)] == look && after.Character(end, y) == after.Character(x, y)) ++end;
      if (look != blank) {
        const int glyph = terminal_->costs.GlyphLength(after.Character(x, y));
        bytes += std::min((end - x) * glyph, glyph + repeatLength);
        if (last != 0 && gap != 0) bytes += std::min(gap, terminal_->AlongRow(last + 1, x, y));
        if (first == 0) first = x;
        last = end - 1;
        gap = 0;
      } else {
        for (int cell = x; cell < end; ++cell) gap += terminal_->costs.GlyphLength(after.Character(cell, y));
      }
      x = end;
    }
    below[At(y)] = below[At(y + 1)] + bytes;
    firsts[At(y)] = first;
    if (first == 0) continue;
    if (nextRow != 0) {
      const int from = std::min(std::max(nextFirst, last + 1), kScreenWidth);
      below[At(y)] += std::min(terminal_->MoveLength(from, y, nextFirst, nextRow), terminal_->MoveLength(0, y, nextFirst, nextRow));
    }
    nextRow = y;
    nextFirst = first;
  }
  return true;
}

// The least rows y down cost as it stands.
int FrameSearch::LeastAsItStands(int y) {
  if (leastAsItStands_[1] < 0) WorkOutLeastAsItStands();
  return leastAsItStands_[At(std::min(y, kScreenHeight + 1))];
}

// For each row that changes: in each run of one character and look with
// text not yet right, at least a character for each such cell or one and
// a repeat; the way past the runs between (rewritten or skipped); the
// blanks not yet right before the first and after the last (written, or
// at least one erase); and the way in from the row above that changes,
// whose way out lies after the last text it writes: a move to the first
// change, or to the row's start and past what lies before the change.
void FrameSearch::WorkOutLeastAsItStands() {
  const ScreenBuffer& after = terminal_->after;
  const int repeatLength = terminal_->forms.canRepeat ? 3 : kUnreachable;
  std::array<int, kScreenHeight + 2> rows{};
  int above = 0;      // the row above that changes
  int aboveOut = 0;   // the first column its way out can be in
  for (int y = 1; y <= kScreenHeight; ++y) {
    if (Dirty(y) == 0) continue;
    const RowLooks& now = Now(y);
    const RowLooks& target = Target(y);
    int bytes = 0;
    int first = 0;     // the first cell not yet right
    int beforeFirst = 0;  // the bytes of the cells before it
    int last = 0;      // where the last run with text to write ends
    int between = 0;   // the bytes of the runs since
    int blanks = 0;    // the least for the blanks not yet right before the first such run, and since the last
    int blanksBetween = 0;
    for (int x = 1; x <= kScreenWidth;) {
      const int look = target[At(x)];
      const std::uint8_t character = after.Character(x, y);
      const int glyph = terminal_->costs.GlyphLength(character);
      int end = x;
      int dirty = 0;
      for (; end <= kScreenWidth && target[At(end)] == look && after.Character(end, y) == character; ++end) {
        if (now[At(end)] == look) continue;
        ++dirty;
        if (first == 0) first = end;
      }
      if (first == 0) beforeFirst += (end - x) * glyph;
      const int fix = std::min(dirty * glyph, glyph + repeatLength);
      if (IsBlankLook(look) || dirty == 0) {
        between += (end - x) * glyph;
        (last == 0 ? blanks : blanksBetween) += fix;
      } else {
        bytes += fix;
        if (last != 0 && between != 0) bytes += std::min(between, terminal_->AlongRow(last, x, y));
        last = end;
        between = 0;
        blanksBetween = 0;
      }
      x = end;
    }
    bytes += std::min(blanks + blanksBetween, static_cast<int>(kEraseToRowEnd.size()));
    if (above != 0) {
      const int out = std::min(std::max(first, aboveOut), kScreenWidth);
      int in = std::min(terminal_->MoveLength(out, above, first, y), terminal_->MoveLength(0, above, first, y));
      const int fromStart = first == 1 ? 0 : std::min(beforeFirst, terminal_->AlongRow(1, first, y));
      in = std::min(in, terminal_->MoveLength(aboveOut, above, 1, y) + fromStart);
      bytes += in;
    }
    rows[At(y)] = bytes;
    above = y;
    aboveOut = last != 0 ? std::min(last, kScreenWidth) : 1;
  }
  leastAsItStands_[At(kScreenHeight + 1)] = 0;
  for (int y = kScreenHeight; y >= 1; --y) leastAsItStands_[At(y)] = leastAsItStands_[At(y + 1)] + rows[At(y)];
}

}  // namespace console
