#include "console/terminal/RowSearch.h"

#include <algorithm>

namespace console {

namespace {

// The most states a row's buffers keep from one frame to the next: enough
// for a row of a few pens and stretches.
constexpr std::size_t kStatesKept = 1024;
// The ways out of a row kept for the next: no cursor move costs more than
// 8 bytes nor a colour change more than 40, so a way dearer than the best
// by more than that never catches up.
constexpr int kExitSlack = 48;
constexpr std::size_t kExitsKept = 8;
// The shortest run of blanks an erase may end at: "CSI n X" takes 4 bytes
// or more, a blank one.
constexpr int kShortestErasedRun = 4;
// The most a state may cost above the cheapest of its column and still be
// followed, and the longest erase ("CSI 80 X").
constexpr int kStateSlack = 50;
constexpr int kLongestErase = 5;

std::size_t At(int index) { return static_cast<std::size_t>(index); }

}  // namespace

void RowSearch::Search(const SearchTerminal& terminal, int y, const RowLooks& now, const RowLooks& target, int aim,
                       int bound, const std::vector<Entry>& entries, Trail& trail, std::vector<Entry>& exits) {
  y_ = y;
  aim_ = aim;
  bound_ = bound;
  now_ = &now;
  target_ = &target;
  firstDirty_ = kEnd;
  for (int x = kScreenWidth; x >= 1; --x) {
    if (now[At(x)] != target[At(x)]) firstDirty_ = x;
  }
  if (firstDirty_ == kEnd) {
    exits.insert(exits.end(), entries.begin(), entries.end());
    return;
  }
  longestMove_ = terminal.LongestMove();
  BuildTables(terminal, entries);
  Relaxation(terminal, entries);

  // The ways out kept: the cheapest for each cursor column and pen.
  std::sort(exits_.begin(), exits_.end(), [](const Exit& a, const Exit& b) {
    return a.cost != b.cost ? a.cost < b.cost : a.x != b.x ? a.x < b.x : a.pen < b.pen;
  });
  const std::size_t first = exits.size();
  for (const Exit& exit : exits_) {
    if (exits.size() - first >= kExitsKept || exit.cost > exits_.front().cost + kExitSlack) break;
    const int key = pens_[At(exit.pen)].key;
    const auto same = [&](const Entry& e) { return e.x == exit.x && e.pen == key; };
    if (std::any_of(exits.begin() + static_cast<std::ptrdiff_t>(first), exits.end(), same)) continue;
    exits.push_back({exit.x, y, key, exit.cost, PathBack(exit.state, entries, trail)});
  }
}

bool RowSearch::ReleaseLarge() {
  if (cost_.capacity() <= kStatesKept) return false;
  std::vector<int>().swap(cost_);
  std::vector<int>().swap(parent_);
  return true;
}

// ---------------------------------------------------------------------------
// The row's tables

int RowSearch::FindPen(int key) const {
  for (int i = 0; i < penCount_; ++i) {
    if (pens_[At(i)].key == key) return i;
  }
  return -1;
}

int RowSearch::PenIndex(int key) {
  const int found = FindPen(key);
  if (found >= 0) return found;
  const Pen pen = Pen::OfKey(key);
  const int blankKey = pen.style && !pen.style->reverse ? BlankWriter(pen.style->background, pen.lineDrawing) : -1;
  pens_.push_back({key, blankKey, pen, false, -1});
  return penCount_++;
}

void RowSearch::BuildTables(const SearchTerminal& terminal, const std::vector<Entry>& entries) {
  const RowLooks& target = *target_;
  const RowLooks& now = *now_;
  const DrawingCosts& costs = terminal.costs;

  // The pens worth being in: those of the entries and of the text, and
  // each of them with the background of each kind of blank. Erased
  // stretches: up to the end of a run of blanks of one background, or to
  // the end of the row; a run shorter than an erase is never worth ending
  // one at.
  pens_.clear();
  penCount_ = 0;
  for (const Entry& entry : entries) PenIndex(entry.pen);
  blankBackgrounds_.clear();
  kindOfBackground_.fill(-1);
  for (auto& ends : stretchEnds_) ends.clear();
  dirty_ = {};
  longRuns_ = {};
  blanks_.fill({});
  int lastKey = -1;
  int lastPen = -1;
  lastToWrite_ = 0;
  int runKind = -1;  // the blanks' kind of the cells just before, and how many
  int run = 0;
  const std::uint8_t* cell = terminal.after.CellPointer(1, y_);
  int before = -1;  // the character and look of the cell before
  int beforeLook = kUnknownLook;
  for (int x = 1; x <= kScreenWidth; ++x, cell += kBytesPerCell) {
    const auto at = At(x);
    const std::uint8_t character = *cell;
    character_[at] = character;
    glyphLength_[at] = static_cast<std::uint8_t>(costs.GlyphLength(character));
    const bool lineDrawing = costs.GlyphInLineDrawing(character);
    const int look = target[at];
    sameRun_[at] = character == before && look == beforeLook;
    before = character;
    beforeLook = look;
    int kind = -1;
    if (IsBlankLook(look)) {
      const int background = BackgroundOfBlank(look);
      kind = kindOfBackground_[At(background + 1)];
      if (kind < 0) {
        kind = kindOfBackground_[At(background + 1)] = static_cast<int>(blankBackgrounds_.size());
        blankBackgrounds_.push_back(background);
      }
      cellKey_[at] = BlankWriter(background, lineDrawing);
      nextText_[at] = -1;
    } else {
      cellKey_[at] = (look & 0xFFF) | (lineDrawing ? Pen::kLineDrawingBit : 0);
      if (cellKey_[at] != lastKey) {
        lastKey = cellKey_[at];
        lastPen = PenIndex(lastKey);
      }
      nextText_[at] = lastPen;
    }
    blankKind_[at] = static_cast<std::int16_t>(kind);
    if (now[at] != look) dirty_.Add(x);
    if (kind >= 0) blanks_[At(kind)].Add(x);
    if (kind < 0 && now[at] != look) lastToWrite_ = x;
    if (kind != runKind) {
      if (runKind >= 0 && run >= kShortestErasedRun) {
        stretchEnds_[At(runKind)].push_back(x);
        longRuns_.AddFrom(x - run, x);
      }
      runKind = kind;
      run = 0;
    }
    ++run;
  }
  if (runKind >= 0 && run >= kShortestErasedRun) longRuns_.AddFrom(kEnd - run, kEnd);
  backgroundCount_ = static_cast<int>(blankBackgrounds_.size());
  WorkOutBlanks();
  stretchEnd_.assign(1, 0);
  stretchBackground_.assign(1, 0);
  stretchKind_.assign(1, -1);
  stretchFirst_.clear();
  for (int kind = 0; kind < backgroundCount_; ++kind) {
    stretchFirst_.push_back(static_cast<int>(stretchEnd_.size()));
    for (const int end : stretchEnds_[At(kind)]) stretchEnd_.push_back(end);
    stretchEnd_.push_back(kEnd);
    stretchBackground_.resize(stretchEnd_.size(), blankBackgrounds_[At(kind)]);
    stretchKind_.resize(stretchEnd_.size(), kind);
  }
  stretchCount_ = static_cast<int>(stretchEnd_.size());
  stretchFirst_.push_back(stretchCount_);

  const auto inBackground = [](const Pen& pen, int background) {
    Style style = pen.style.value_or(Style{});
    style.background = background;
    style.reverse = false;
    return StyleCode(style);
  };
  for (int i = 0, known = penCount_; i < known; ++i) {
    for (const int background : blankBackgrounds_) PenIndex(inBackground(pens_[At(i)].pen, background));
  }
  for (PenInfo& info : pens_) {
    info.erasable = info.pen.style && costs.Erasable(*info.pen.style);
    info.kind = info.pen.style ? kindOfBackground_[At(info.pen.style->background + 1)] : -1;
  }
  // For a blank: each pen with only its background changed to the blank's.
  variant_.resize(At(penCount_ * backgroundCount_));
  for (int pen = 0; pen < penCount_; ++pen) {
    for (int kind = 0; kind < backgroundCount_; ++kind) {
      variant_[At(pen * backgroundCount_ + kind)] = FindPen(inBackground(pens_[At(pen)].pen, blankBackgrounds_[At(kind)]));
    }
  }

  // From the row's end back: the pen of the next text; the least still to
  // pay, where a bound asks (text not yet right must be written by any
  // way: in a run of one character and look, at least as a character each
  // or one and a repeat); the next cell not right; where a repeat may stop
  // (at the end of its run, or after a part of it that changes, before one
  // that is right).
  erasePoint_.resize(At(penCount_ * (kEnd + 1)));
  erasePointKnown_.assign(At(penCount_), 0);
  nextText_[At(kEnd)] = nextText_[At(kEnd + 1)] = -1;
  leastAhead_[At(kEnd)] = leastAhead_[At(kEnd + 1)] = 0;
  const bool repeats = terminal.forms.canRepeat;
  const bool repeatsMultibyte = terminal.forms.canRepeatMultibyte;
  const bool bounded = bound_ < kUnreachable;
  const int repeatLength = repeats ? 3 : kUnreachable;
  repeatStops_.clear();
  int dirtyInRun = 0;
  int runEnd = kEnd;
  int runStops = 0;
  for (int x = kScreenWidth; x >= 1; --x) {
    const auto at = At(x);
    const int kind = blankKind_[at];
    const bool right = now[at] == target[at];
    if (kind >= 0) nextText_[at] = nextText_[at + 1];
    if (x == kScreenWidth || !sameRun_[at + 1]) {
      dirtyInRun = 0;
      runEnd = x + 1;
      runStops = static_cast<int>(repeatStops_.size());
    }
    leastAhead_[at] = leastAhead_[at + 1];
    if (bounded && kind < 0 && !right) {
      const int glyph = glyphLength_[at];
      ++dirtyInRun;
      leastAhead_[at] += std::min(dirtyInRun * glyph, glyph + repeatLength) -
                         std::min((dirtyInRun - 1) * glyph, glyph + repeatLength);
    }
    repeatRunEnd_[at] = 0;
    if (!repeats || runEnd - x < 2 || (glyphLength_[at] > 1 && !repeatsMultibyte)) continue;
    repeatRunEnd_[at] = AsColumn(runEnd);
    repeatStopFirst_[at] = runStops;
    repeatStopLast_[at] = static_cast<int>(repeatStops_.size());
    // This cell as the part that changes before the next, which is right.
    if (x + 2 <= runEnd && !right && now[at + 1] == target[at + 1]) repeatStops_.push_back(x + 1);
  }

  // What each change of pen costs; a state dearer than the cheapest in its
  // column by more than two changes and an erase can be reached from that
  // one for less, and is never worth following.
  changeCost_.resize(At(penCount_ * penCount_));
  int longestChange = 0;
  for (int from = 0; from < penCount_; ++from) {
    for (int to = 0; to < penCount_; ++to) {
      int& cost = changeCost_[At(from * penCount_ + to)];
      cost = kUnreachable;
      if (!pens_[At(to)].pen.style) continue;
      cost = costs.PenChangeLength(pens_[At(from)].key, pens_[At(to)].key);
      longestChange = std::max(longestChange, cost);
    }
  }
  slack_ = std::min(kStateSlack, 2 * longestChange + kLongestErase);
}

// Under an erased stretch a cell is right where it must be a blank of the
// stretch's kind; past it, where it shows right now.
int RowSearch::NextDirty(int stretch, int x) {
  const int end = stretch == 0 ? 0 : stretchEnd_[At(stretch)];
  if (x >= end) return dirty_.Next(x);
  const int other = NextOther(stretchKind_[At(stretch)], x);
  return other < end ? other : dirty_.Next(end);
}

// Where an erase from x in the pen's background is better started: the
// next blank it puts right to some purpose (kEnd for none), when any way
// from x goes on writing up to it with this pen; else x itself. On the way
// there every cell is text any way must write with the pen, or between two
// such a short stretch (three bytes at most) that costs as much to pass as
// to write, or rewrite.
int RowSearch::ErasePoint(int pen, int x) {
  const auto row = At(pen * (kEnd + 1));
  if (!erasePointKnown_[At(pen)]) {
    const RowLooks& now = *now_;
    const RowLooks& target = *target_;
    const int kind = pens_[At(pen)].kind;
    const auto useful = [&](int cell) { return useful_[At(kind)].Has(cell); };
    const auto mustWrite = [&](int cell) {
      return blankKind_[At(cell)] < 0 && now[At(cell)] != target[At(cell)] && Writes(pen, cell);
    };
    int passing = 0;  // the bytes from the cell on to the next text to write
    erasePoint_[row + kEnd] = 0;
    for (int cell = kScreenWidth; cell >= 1; --cell) {
      const auto at = At(cell);
      Column& point = erasePoint_[row + at];
      if (useful(cell)) {
        point = AsColumn(cell);
        passing = kUnreachable;
      } else if (mustWrite(cell)) {
        point = cell < kScreenWidth && useful(cell + 1) ? AsColumn(cell + 1) : erasePoint_[row + at + 1];
        passing = 0;
      } else {
        const bool fixable = blankKind_[at] == kind && now[at] != target[at];
        passing = passing >= kUnreachable || (fixable && !Writes(pen, cell)) ? kUnreachable : passing + glyphLength_[at];
        point = passing <= 3 ? erasePoint_[row + at + 1] : Column{0};
      }
    }
    erasePointKnown_[At(pen)] = 1;
  }
  const int point = erasePoint_[row + At(x)];
  return point > x ? point : x;
}

// For the blanks of each kind: the cells that must be such a blank, those
// that must not, those that must and are not yet, and those of them worth
// an erase: in a run of blanks long enough to skip, or after the last text
// to write (else passing it costs as much as writing it).
void RowSearch::WorkOutBlanks() {
  const Columns afterText = Columns::After(lastToWrite_);
  for (std::size_t kind = 0; kind < At(backgroundCount_); ++kind) {
    others_[kind] = blanks_[kind].Others();
    fixable_[kind] = blanks_[kind] & dirty_;
    useful_[kind] = fixable_[kind] & (longRuns_ | afterText);
  }
}

// The first cell from x that an erase in the blanks of `kind`, by a state
// with `stretch` already erased ahead, would put right (kEnd for none):
// an erase that puts nothing right only costs.
int RowSearch::FirstFixable(int kind, int x, int stretch) {
  if (stretch == 0) return NextFixable(kind, x);
  const int covered = stretchEnd_[At(stretch)];
  const int beyond = NextFixable(kind, covered);
  if (stretchBackground_[At(stretch)] == blankBackgrounds_[At(kind)]) return beyond;
  const int under = NextBlank(kind, x);
  return under < covered ? under : beyond;
}

// ---------------------------------------------------------------------------
// The relaxation

void RowSearch::SetUpColumn(int x) {
  const int slot = slots_++;
  slotOf_[At(x)] = static_cast<std::int16_t>(slot);
  columnOf_[At(slot)] = AsColumn(x);
  const auto columnStates = At(penCount_ * stretchCount_);
  if (cost_.size() < (At(slot) + 1) * columnStates) {
    cost_.resize((At(slot) + 1) * columnStates);
    parent_.resize(cost_.size());
  }
  std::fill_n(cost_.begin() + static_cast<std::ptrdiff_t>(At(slot) * columnStates), columnStates, kUnreachable);
}

void RowSearch::Relaxation(const SearchTerminal& terminal, const std::vector<Entry>& entries) {
  if (cost_.capacity() < kStatesKept) {
    // Room for most rows at once: growing a column at a time would leave the
    // smaller buffers behind as holes.
    cost_.reserve(kStatesKept);
    parent_.reserve(kStatesKept);
  }
  slotOf_.fill(-1);
  slots_ = 0;
  exits_.clear();
  bestExit_ = kUnreachable;
  column_ = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    const int pen = FindPen(entry.pen);
    // Where the cursor may land: at the first change, at the row's start,
    // or in its own column.
    for (const int x : {firstDirty_, 1, entry.x}) {
      if (x >= 1 && x <= firstDirty_) {
        Relax(x, pen, 0, entry.cost + terminal.MoveLength(entry.x, entry.y, x, y_), Step::kStart, static_cast<int>(i));
      }
    }
  }
  const int columnStates = penCount_ * stretchCount_;
  for (int x = 1; x <= kScreenWidth; ++x) {
    if (!Reached(x)) continue;
    const int first = slotOf_[At(x)] * columnStates;
    const auto column = cost_.begin() + first;
    worthUpTo_ = *std::min_element(column, column + columnStates) + slack_;
    column_ = x;
    again_.clear();
    scanned_ = first - 1;
    for (int pen = 0; pen < penCount_; ++pen) {
      for (int stretch = 0; stretch < stretchCount_; ++stretch) {
        ++scanned_;
        if (Cost(scanned_) <= worthUpTo_) Expand(terminal, x, {pen, stretch, scanned_});
      }
    }
    for (std::size_t i = 0; i < again_.size(); ++i) Expand(terminal, x, Live(again_[i]));
  }
  column_ = 0;
  // Past the last column: with autowrap off the cursor stays in it when
  // that is the terminal's last; in a wider terminal it moves on, and in
  // one of unknown size it is not known which.
  if (!Reached(kEnd)) return;
  const int lastColumn = terminal.sizeKnown && !terminal.surroundRight ? kScreenWidth : 0;
  for (int pen = 0; pen < penCount_; ++pen) {
    for (int stretch = 0; stretch < stretchCount_; ++stretch) {
      const int at = Index({kEnd, pen, stretch});
      if (Cost(at) < kUnreachable) Leave(lastColumn, pen, at, Cost(at));
    }
  }
}

// Every step from one state of column x: the pen changes, the erases (to
// states of the same column, worked on in turn), the skip, the way out,
// the writes and repeats.
void RowSearch::Expand(const SearchTerminal& terminal, int x, const Live& state) {
  const int cost = Cost(state.index);
  if (cost > worthUpTo_ || (bound_ < kUnreachable && cost + leastAhead_[At(x)] >= bound_)) return;
  const bool writes = Writes(state.pen, x);
  const bool right = Right(x, state.stretch);
  // Text this pen writes, not yet right: writing is all there is to do.
  // (A change or an erase here costs no less after the cell is written.)
  const bool text = blankKind_[At(x)] < 0;
  if (text && writes && !right) return WriteOnward(x, state, cost);
  // Where the pen writes the cell, a change to erase costs no less after
  // it: an erase here in another background would only blank it wrong.
  if (!writes) {
    ChangeToWrite(x, state, cost);
    ChangeToErase(x, state, cost);
  }
  EraseStretches(terminal, x, state, cost);
  if (!right) {
    if (writes) WriteOnward(x, state, cost);
    return;
  }
  const int next = NextDirty(state.stretch, x);
  if (next == kEnd) {
    // Nothing left to change: leave here, or rewrite on towards the column
    // where the way on goes down, if that costs less than a move there.
    Leave(x, state.pen, state.index, cost);
    if (writes && x < aim_ && aim_ - x <= longestMove_) WriteOn(x, state, cost);
    return;
  }
  const int skip = terminal.AlongRow(x, next, y_);
  Relax(next, state.pen, state.stretch, cost + skip, Step::kSkip, state.index);
  if (!writes) return;
  Rewrite(x, next, skip, state, cost);
  if (RepeatStartsAt(x, state)) Repeat(x, state, cost + glyphLength_[At(x)]);
}

// Rewriting what shows right from x on, towards the next cell to change,
// pays only where it costs less than the skip there. It stops where more
// could be done than rewriting: where the pen does not write the cell, or
// a repeat could begin that reaches the cells to change.
void RowSearch::Rewrite(int x, int next, int skip, const Live& state, int cost) {
  int end = x;
  int bytes = 0;
  do {
    bytes += glyphLength_[At(end++)];
  } while (end < next && bytes < skip && Writes(state.pen, end) &&
           !(repeatRunEnd_[At(end)] > next && !sameRun_[At(end)]));
  if (bytes < skip) Relax(end, state.pen, state.stretch, cost + bytes, Step::kWrite, state.index);
}

// A pen is worth changing to only where it writes the cell and the pen
// before does not (or to erase from it, below): a change before a move
// costs the same after it. At a blank, only the background changes, or
// the pen becomes that of the next text, which blanks take as well.
void RowSearch::ChangeToWrite(int x, const Live& state, int cost) {
  const int from = state.pen;
  const auto changeTo = [&](int to) {
    const int step = changeCost_[At(from * penCount_ + to)];
    if (step < kUnreachable) Relax(x, to, state.stretch, cost + step, Step::kPenChange, state.index);
  };
  const int kind = blankKind_[At(x)];
  const int text = nextText_[At(x)];
  if (kind < 0) {
    changeTo(text);  // text: only its own pen writes it
    return;
  }
  for (const int to : {variant_[At(from * backgroundCount_ + kind)], text}) {
    if (to >= 0 && to != from && Writes(to, x)) changeTo(to);
  }
}

// To erase from here, only the background changes, or the pen becomes
// that of the text after; only where an erase in that background would
// blank something that must be blank.
void RowSearch::ChangeToErase(int x, const Live& state, int cost) {
  const int from = state.pen;
  const auto changeTo = [&](int to, int kind) {
    if (to < 0 || to == from || !pens_[At(to)].erasable) return;
    const int fixable = state.stretch == 0 ? NextUseful(kind, x) : FirstFixable(kind, x, state.stretch);
    if (fixable >= kEnd) return;
    const int step = changeCost_[At(from * penCount_ + to)];
    if (step < kUnreachable) Relax(x, to, state.stretch, cost + step, Step::kPenChange, state.index);
  };
  for (int kind = 0; kind < backgroundCount_; ++kind) changeTo(variant_[At(from * backgroundCount_ + kind)], kind);
  const int text = nextText_[At(x)];
  if (text >= 0 && pens_[At(text)].erasable && pens_[At(text)].kind >= 0) changeTo(text, pens_[At(text)].kind);
}

// Erasing leaves the cursor where it is. An erase is never worth starting
// where the pen would write the cell anyway, unless it is one of the
// erase's blanks (writing it first and erasing from the next cell costs
// no more), nor right after a blank of its colour just written (erasing
// from that one costs no more), nor where it puts nothing right.
void RowSearch::EraseStretches(const SearchTerminal& terminal, int x, const Live& state, int cost) {
  const PenInfo& info = pens_[At(state.pen)];
  if (!info.erasable || info.kind < 0) return;
  const int background = info.pen.style->background;
  const int blank = BlankLook(background);
  const RowLooks& target = *target_;
  if (target[At(x)] != blank && Writes(state.pen, x)) return;
  int fixable;
  if (state.stretch == 0) {
    // From a blank worth putting right, unless the way goes on writing up to it.
    fixable = NextUseful(info.kind, x);
    if (fixable >= kEnd || (fixable > x && ErasePoint(state.pen, x) == fixable)) return;
    if (StepOf(state.index) == Step::kWrite && x > 1 && NextUseful(info.kind, x - 1) == x - 1) return;
  } else {
    if (StepOf(state.index) == Step::kWrite && target[At(x - 1)] == blank) return;
    fixable = FirstFixable(info.kind, x, state.stretch);
  }
  const int coveredTo = state.stretch == 0 ? x : stretchEnd_[At(state.stretch)];
  for (int erased = stretchFirst_[At(info.kind)]; erased < stretchFirst_[At(info.kind + 1)]; ++erased) {
    const int end = stretchEnd_[At(erased)];
    if (end <= fixable || end < coveredTo) continue;
    const int length = terminal.EraseLength(x, end, background);
    if (length < kUnreachable) Relax(x, state.pen, erased, cost + length, Step::kErase, state.index);
  }
}

// A repeat may begin at x: it repeats the cell before only where that
// one was not just written (else the repeat could have begun there).
bool RowSearch::RepeatStartsAt(int x, const Live& state) const {
  return repeatRunEnd_[At(x)] != 0 && !(sameRun_[At(x)] && StepOf(state.index) == Step::kWrite);
}

// Cells to write with the pen, up to where more than writing could be
// done: text of another pen, a cell that shows right, a repeat, the first
// blank of a run (an erase could begin there); and a repeat from x.
void RowSearch::WriteOnward(int x, const Live& state, int cost) {
  if (RepeatStartsAt(x, state)) Repeat(x, state, cost + glyphLength_[At(x)]);
  int end = x;
  int stretch = state.stretch;
  const auto plain = [&](int cell) {
    if (cell > kScreenWidth || !Writes(state.pen, cell) || Right(cell, stretch)) return false;
    if (repeatRunEnd_[At(cell)] != 0 && !sameRun_[At(cell)]) return false;
    const int kind = blankKind_[At(cell)];
    return kind < 0 || blankKind_[At(cell - 1)] == kind;
  };
  do {
    cost += glyphLength_[At(end++)];
    if (stretch != 0 && end >= stretchEnd_[At(stretch)]) stretch = 0;
  } while (plain(end));
  Relax(end, state.pen, stretch, cost, Step::kWrite, state.index);
}

// The cell written, and a repeat of it as far as it may go.
void RowSearch::WriteOn(int x, const Live& state, int cost) {
  const int written = cost + glyphLength_[At(x)];
  Relax(x + 1, state.pen, state.stretch, written, Step::kWrite, state.index);
  if (RepeatStartsAt(x, state)) Repeat(x, state, written);
}

// The cell at x written (at `written`), then repeated to each place a
// repeat may stop, and to the column where the way on goes down when the
// run reaches past it (a repeat costs the same a little further).
void RowSearch::Repeat(int x, const Live& state, int written) {
  const auto at = At(x);
  const auto repeatTo = [&](int end) {
    Relax(end, state.pen, state.stretch, written + WithCountLength(end - x - 1), Step::kRepeat, state.index);
  };
  for (int stop = repeatStopFirst_[at]; stop < repeatStopLast_[at]; ++stop) repeatTo(repeatStops_[At(stop)]);
  const int end = repeatRunEnd_[at];
  repeatTo(end);
  if (aim_ > x + 1 && aim_ < end) repeatTo(aim_);
}

void RowSearch::Leave(int x, int pen, int state, int value) {
  if (value > bestExit_ + kExitSlack || value >= bound_) return;
  bestExit_ = std::min(bestExit_, value);
  exits_.push_back({value, x, pen, state});
}

// ---------------------------------------------------------------------------
// The path back

// From the way out `state` back to where it joins a way already on the
// trail (or to its way in), then forwards, adding a trail step for each
// step of the way; the last step's index.
int RowSearch::PathBack(int state, const std::vector<Entry>& entries, Trail& trail) {
  chain_.clear();
  int before = -1;
  for (int at = state;;) {
    const Step step = StepOf(at);
    if (step == Step::kOnTrail) {
      before = Before(at);
      break;
    }
    chain_.push_back(at);
    if (step == Step::kStart) {
      before = entries[At(Before(at))].trail;
      break;
    }
    at = Before(at);
  }
  for (auto at = chain_.rbegin(); at != chain_.rend(); ++at) {
    const State to = StateOf(*at);
    const int from = Before(*at);
    switch (StepOf(*at)) {
      case Step::kStart: {
        const Entry& entry = entries[At(from)];
        before = trail.Move(before, entry.x, entry.y, to.x, y_);
        break;
      }
      case Step::kPenChange:
        before = trail.PenChange(before, pens_[At(StateOf(from).pen)].key, pens_[At(to.pen)].key);
        break;
      case Step::kErase:
        before = trail.Erase(before, to.x, stretchEnd_[At(to.stretch)], stretchBackground_[At(to.stretch)]);
        break;
      case Step::kSkip:
        before = trail.Move(before, StateOf(from).x, y_, to.x, y_);
        break;
      case Step::kWrite: {
        const int first = StateOf(from).x;
        before = trail.Write(before, first, y_, to.x - first);
        break;
      }
      case Step::kRepeat: {
        const int first = StateOf(from).x;
        before = trail.Repeat(before, first, y_, to.x - first - 1);
        break;
      }
      case Step::kOnTrail:
        break;  // cannot happen: the walk back stopped there
    }
    parent_[At(*at)] = before << 3 | static_cast<int>(Step::kOnTrail);
  }
  return before;
}

}  // namespace console
