#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "console/terminal/SearchTerminal.h"
#include "console/terminal/Trail.h"

namespace console {

// The looks of one row's cells (DrawingCosts.h), columns 1 to 80; the
// column past the last is the same in every row.
using RowLooks = std::array<int, kEnd + 1>;

// A set of a row's columns, 1 to 80, as bits: the next of them from a
// column on is found at once.
class Columns {
 public:
  Columns() = default;
  void Add(int x) { words_[Word(x)] |= Bit(x); }
  void AddFrom(int from, int to) {  // the columns from `from` up to `to`
    for (int x = from; x < to; ++x) Add(x);
  }
  bool Has(int x) const { return (words_[Word(x)] & Bit(x)) != 0; }
  // The first column of the set from x on, kEnd for none.
  int Next(int x) const {
    if (x < 64) {
      if (const std::uint64_t low = words_[0] >> x; low != 0) return x + std::countr_zero(low);
      x = 64;
    }
    const std::uint64_t high = words_[1] >> (x - 64);
    return high != 0 ? std::min(x + std::countr_zero(high), kEnd) : kEnd;
  }
  Columns operator&(const Columns& other) const { return {words_[0] & other.words_[0], words_[1] & other.words_[1]}; }
  Columns operator|(const Columns& other) const { return {words_[0] | other.words_[0], words_[1] | other.words_[1]}; }
  // The row's columns not in the set.
  Columns Others() const { return {~words_[0] & kRow[0], ~words_[1] & kRow[1]}; }
  // The row's columns after x.
  static Columns After(int x) {
    Columns after;
    after.AddFrom(x + 1, kEnd);
    return after;
  }

 private:
  Columns(std::uint64_t low, std::uint64_t high) : words_{low, high} {}
  static std::size_t Word(int x) { return static_cast<std::size_t>(x >> 6); }
  static std::uint64_t Bit(int x) { return std::uint64_t{1} << (x & 63); }
  // Columns 1 to 80.
  static constexpr std::array<std::uint64_t, 2> kRow{~std::uint64_t{1}, (std::uint64_t{1} << (kEnd - 64)) - 1};
  std::array<std::uint64_t, 2> words_{};
};

// The fewest bytes through one row: a shortest path over states of the
// cursor's column, the pen and the stretch of cells ahead that an erase
// has blanked, from each way in (the ways out of the row above) to each
// way out. Its steps: write the cell, rewrite one that already shows
// right, repeat a character, skip to the next cell to change, change the
// pen, erase a stretch of blanks. It runs in three parts: the row's
// tables (the pens worth being in, the stretches, where each run ends),
// the relaxation (column by column, each state passing its cost on), and
// the path back (from each way out kept to the way in, as trail steps).
//
// Steps that cannot beat another way are not taken: an erase started
// where the pen writes the cell anyway, or one that blanks nothing that
// must be blank; a repeat started inside a run another repeat could have
// begun earlier; rewriting what shows right where moving on costs no
// more; a state that cannot get out of the row for less than `bound`.
//
// Its buffers are kept from row to row and frame to frame.
class RowSearch {
 public:
  // The ways out of row `y` from `entries`, cheapest first and no more
  // than are worth keeping, appended to `exits`, their steps to `trail`.
  // The row shows `now` and must show `target`; `aim` is the column where
  // the next change below begins (0 for none), worth leaving the row at;
  // no way out costing `bound` or more is worth having (a way known
  // already costs no more than that, all told).
  void Search(const SearchTerminal& terminal, int y, const RowLooks& now, const RowLooks& target, int aim, int bound,
              const std::vector<Entry>& entries, Trail& trail, std::vector<Entry>& exits);

  // Gives back the buffers a row of many pens and stretches made large;
  // whether there were any.
  bool ReleaseLarge();

 private:
  // A column, in the tables of one for each column.
  using Column = std::uint8_t;
  static Column AsColumn(int x) { return static_cast<Column>(x); }

  // Where the search stands in the row: the cursor's column, the pen
  // (among the row's pens) and the erased stretch ahead (0 for none).
  struct State {
    int x;
    int pen;
    int stretch;
  };
  // How a state was reached; the state before is kept beside it (for
  // kStart the entry, for a run of writes the state the run began at, for
  // kOnTrail the trail step that reaches it, once the path back has been).
  enum class Step : std::uint8_t { kStart, kPenChange, kErase, kSkip, kWrite, kRepeat, kOnTrail };

  struct PenInfo {
    int key;       // Pen::Key
    int blankKey;  // what it writes a blank as (BlankWriter), or -1 for none
    Pen pen;
    bool erasable;
    int kind;  // its background among the row's blanks', or -1
  };
  // A state of the column being worked on.
  struct Live {
    int pen;
    int stretch;
    int index;
  };
  struct Exit {
    int cost;
    int x;
    int pen;
    int state;
  };

  // The row's tables.
  void BuildTables(const SearchTerminal& terminal, const std::vector<Entry>& entries);
  int PenIndex(int key);  // added when not yet there
  int FindPen(int key) const;  // -1 when not there
  bool Writes(int pen, int x) const {
    const int want = cellKey_[static_cast<std::size_t>(x)];
    const PenInfo& info = pens_[static_cast<std::size_t>(pen)];
    return want == (want >= kBlankWriter ? info.blankKey : info.key);
  }
  int Shows(int x, int stretch) const {
    return stretch != 0 && x < stretchEnd_[static_cast<std::size_t>(stretch)]
               ? BlankLook(stretchBackground_[static_cast<std::size_t>(stretch)])
               : (*now_)[static_cast<std::size_t>(x)];
  }
  bool Right(int x, int stretch) const { return Shows(x, stretch) == (*target_)[static_cast<std::size_t>(x)]; }
  int NextDirty(int stretch, int x);
  void WorkOutBlanks();
  int NextBlank(int kind, int x) const { return blanks_[static_cast<std::size_t>(kind)].Next(x); }
  int NextFixable(int kind, int x) const { return fixable_[static_cast<std::size_t>(kind)].Next(x); }
  int NextOther(int kind, int x) const { return others_[static_cast<std::size_t>(kind)].Next(x); }
  int NextUseful(int kind, int x) const { return useful_[static_cast<std::size_t>(kind)].Next(x); }
  int FirstFixable(int kind, int x, int stretch);
  int ErasePoint(int pen, int x);

  // The relaxation.
  // A column's states lie together, the columns in the order first reached.
  int Index(const State& state) const {
    return (slotOf_[static_cast<std::size_t>(state.x)] * penCount_ + state.pen) * stretchCount_ + state.stretch;
  }
  State StateOf(int index) const {
    return {columnOf_[static_cast<std::size_t>(index / stretchCount_ / penCount_)], (index / stretchCount_) % penCount_,
            index % stretchCount_};
  }
  bool Reached(int x) const { return slotOf_[static_cast<std::size_t>(x)] >= 0; }
  int Cost(int index) const { return cost_[static_cast<std::size_t>(index)]; }
  Step StepOf(int index) const { return static_cast<Step>(parent_[static_cast<std::size_t>(index)] & 7); }
  int Before(int index) const { return parent_[static_cast<std::size_t>(index)] >> 3; }
  // Whether the state got cheaper. Of two equal ways a pen change made
  // later wins: the pen of the cells before it stays their own. A run of
  // writes is kept as one step, from the state it began at.
  [[gnu::always_inline]] bool Relax(int x, int pen, int stretch, int value, Step how, int from) {
    if (stretch != 0 && x >= stretchEnd_[static_cast<std::size_t>(stretch)]) stretch = 0;  // passed: none
    if (!Reached(x)) SetUpColumn(x);
    const int index = Index({x, pen, stretch});
    int& cost = cost_[static_cast<std::size_t>(index)];
    if (value > cost || (value == cost && how != Step::kPenChange)) return false;
    if (how == Step::kWrite && StepOf(from) == Step::kWrite) from = Before(from);
    cost = value;
    parent_[static_cast<std::size_t>(index)] = from << 3 | static_cast<int>(how);
    // A state of the column being worked on that its scan has passed is
    // worked on again.
    if (x == column_ && index <= scanned_) again_.push_back({pen, stretch, index});
    return true;
  }
  void SetUpColumn(int x);
  void Relaxation(const SearchTerminal& terminal, const std::vector<Entry>& entries);
  void Expand(const SearchTerminal& terminal, int x, const Live& state);
  void ChangeToWrite(int x, const Live& state, int cost);
  void ChangeToErase(int x, const Live& state, int cost);
  void EraseStretches(const SearchTerminal& terminal, int x, const Live& state, int cost);
  void WriteOn(int x, const Live& state, int cost);
  bool RepeatStartsAt(int x, const Live& state) const;
  void WriteOnward(int x, const Live& state, int cost);
  void Rewrite(int x, int next, int skip, const Live& state, int cost);
  void Repeat(int x, const Live& state, int written);
  void Leave(int x, int pen, int state, int value);

  // The path back.
  int PathBack(int state, const std::vector<Entry>& entries, Trail& trail);

  // A blank is written by any pen of its background, whatever its text
  // colour: its cell key is this bit with the background and character set.
  static constexpr int kBlankWriter = 1 << 20;
  static int BlankWriter(int background, bool lineDrawing) {
    return kBlankWriter | (background + 1) | (lineDrawing ? 1 << 4 : 0);
  }

  int y_ = 0;
  int aim_ = 0;
  int bound_ = kUnreachable;
  const RowLooks* now_ = nullptr;
  const RowLooks* target_ = nullptr;
  std::array<std::uint8_t, kEnd + 1> character_{};
  std::array<std::uint8_t, kEnd + 1> glyphLength_{};
  std::array<int, kEnd + 1> cellKey_{};    // the key of the pen that writes the cell, or its BlankWriter
  std::array<std::int16_t, kEnd + 1> blankKind_{};  // the blank's background among blankBackgrounds_, or -1
  std::array<int, kEnd + 2> nextText_{};   // the pen of the first text at or after x, or -1
  std::array<int, 9> kindOfBackground_{};  // by background + 1: its blank kind, or -1
  std::array<bool, kEnd + 1> sameRun_{};   // whether the cell repeats the one before it (character and look)
  std::array<int, kEnd + 2> leastAhead_{};  // the least any way still pays from x on: the text to write
  int firstDirty_ = kEnd;
  int longestMove_ = 0;

  std::vector<PenInfo> pens_;
  int penCount_ = 0;
  std::vector<int> blankBackgrounds_;
  int backgroundCount_ = 0;
  std::vector<int> variant_;     // pen * backgrounds + kind: the pen in that blank's background, or -1
  std::vector<int> changeCost_;  // from * pens + to
  int slack_ = 0;

  // Erased stretches: stretch 0 is none; those of blank kind k are
  // stretchFirst_[k] to stretchFirst_[k + 1], by their ends.
  std::vector<int> stretchEnd_;
  std::vector<int> stretchBackground_;
  std::vector<int> stretchKind_;
  std::vector<int> stretchFirst_;
  std::array<std::vector<int>, 9> stretchEnds_;  // by kind, as found
  int stretchCount_ = 0;
  Columns dirty_;  // the cells not right yet, with nothing erased
  Columns longRuns_;  // the cells in runs of blanks of one kind long enough to skip
  // By kind: the cells that must be a blank of that kind, those that must
  // not, those that must and are not yet, and of those the ones worth an
  // erase (WorkOutBlanks).
  std::array<Columns, 9> blanks_;
  std::array<Columns, 9> others_;
  std::array<Columns, 9> fixable_;
  std::array<Columns, 9> useful_;
  int lastToWrite_ = 0;  // the last text not yet right
  // pen * (kEnd + 1) + x: ErasePoint's, or 0 for x itself, worked out for
  // a pen when first needed.
  std::vector<Column> erasePoint_;
  std::vector<char> erasePointKnown_;

  // Where a repeat of the character at x may stop: at the end of its run
  // (repeatRunEnd_, 0 for none), or after a part of it that changes before
  // one that is right (repeatStops_ from repeatStopFirst_ to repeatStopLast_).
  std::array<Column, kEnd + 1> repeatRunEnd_{};
  std::array<int, kEnd + 1> repeatStopFirst_{};
  std::array<int, kEnd + 1> repeatStopLast_{};
  std::vector<int> repeatStops_;

  // Each state's cost and how it was reached (the state before << 3 | Step);
  // a column's states are set up when it is first reached, in the next
  // slot: a row's search reaches few of its columns.
  std::vector<int> cost_;
  std::vector<int> parent_;
  std::array<std::int16_t, kEnd + 1> slotOf_{};  // -1 for a column not reached
  std::array<Column, kEnd + 1> columnOf_{};     // by slot
  int slots_ = 0;
  int column_ = 0;           // the column being worked on
  int scanned_ = -1;         // the last of its states its scan has reached
  std::vector<Live> again_;  // its states to work on again
  int worthUpTo_ = kUnreachable;
  std::vector<Exit> exits_;
  int bestExit_ = kUnreachable;
  std::vector<int> chain_;
};

}  // namespace console
