#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "console/ScreenBuffer.h"
#include "console/terminal/RowSearch.h"
#include "console/terminal/SearchTerminal.h"
#include "console/terminal/Trail.h"

namespace console {

// The search for the fewest bytes of one frame: the rows as they stand,
// each a row search (RowSearch.h) that starts where the row above left
// off; and the same after clearing the screen, or all of it below a row,
// in the backgrounds most common there. Rows that do not change cost
// nothing. Its buffers are kept from frame to frame.
class FrameSearch {
 public:
  // Appends to `out` the bytes that bring a terminal showing `shown`
  // (nullptr: unknown) to `terminal.after` with the cursor at (cursorX,
  // cursorY), starting from `start`; where it leaves the terminal.
  Entry Draw(const SearchTerminal& terminal, const ScreenBuffer* shown, const Entry& start, int cursorX, int cursorY,
             std::string& out);

 private:
  // What the frame's rows hold and what they show now, found when first
  // needed.
  const RowLooks& Target(int y);
  const RowLooks& Now(int y);
  int Dirty(int y);
  const std::array<int, 9>& BlanksFrom(int y);  // the blanks of rows y down in each background (by background + 1)

  // The ways through the frame: as it stands, and cleared.
  bool WorthClearing(int y) const;
  void ChooseClearingBackgrounds();
  void AsItStands(const Entry& start);
  void Cleared(int background, const Entry& start, int from, int to);
  bool ClearsBelow(int y) const;
  const Entry* ClearBelowFrom(int y, int pen, int leastBelow, const std::vector<Entry>& earlier, bool first,
                              int& cost) const;
  static bool Follows(const std::vector<Entry>& earlier, const std::vector<Entry>& ways, int& shift);
  void ConsiderFollowing(const std::vector<Entry>& earlier, const std::vector<Entry>& ways,
                         const std::vector<Entry>& ends, int shift);
  void SearchRow(int y, const RowLooks& now, int aim, int bound, std::vector<Entry>& entries);
  int Aim(int y, const std::array<int, kScreenHeight + 2>* cleared);
  void Consider(const std::vector<Entry>& ends, bool cleared);
  bool ReachedBefore(const std::vector<Entry>& ways, int y, int pen, int cost) const;
  static void DropMatched(const std::vector<Entry>& earlier, std::vector<Entry>& ways);
  void ClearingBackgrounds(int first, std::vector<int>& backgrounds);
  void ClearingPens(const std::vector<Entry>& entries, int background, std::vector<int>& pens);

  // The least each way can cost, to leave out those that cannot beat
  // what is known.
  int LeastAsItStands(int y);
  void WorkOutLeastAsItStands();
  bool WorkOutLeastCleared(int cap);
  void WorkOutLeastFrom();
  bool ClearingLowerBounds(int background, std::array<int, kScreenHeight + 2>& below,
                           std::array<int, kScreenHeight + 2>& firsts, int cap);
  std::size_t LeastClearedIndex(int background) const;
  bool ClearingMayPay(int background, const Entry& start, int known, int from, int to);

  const SearchTerminal* terminal_ = nullptr;
  const ScreenBuffer* shown_ = nullptr;
  int cursorX_ = 0;
  int cursorY_ = 0;

  std::array<RowLooks, kScreenHeight + 1> target_{};
  std::array<bool, kScreenHeight + 1> targetKnown_{};
  std::array<RowLooks, kScreenHeight + 1> now_{};
  std::array<bool, kScreenHeight + 1> nowKnown_{};
  std::array<int, kScreenHeight + 1> dirty_{};  // -1 until counted
  std::array<int, kScreenHeight + 1> firstChange_{};  // where the row's first change is, 0 for none
  std::array<std::array<int, 9>, kScreenHeight + 2> blanksFrom_{};  // by background + 1
  int blanksFromRow_ = kScreenHeight + 1;  // the first row blanksFrom_ holds
  std::array<int, kScreenHeight + 2> dirtyFrom_{};
  std::array<int, kScreenHeight + 2> leastAsItStands_{};  // from each row down; -1 until worked out
  std::vector<std::array<int, kScreenHeight + 2>> leastCleared_;  // for each of backgrounds_
  std::vector<std::array<int, kScreenHeight + 2>> firstCleared_;  // and where each row's cells to put right begin
  std::vector<std::array<std::vector<Entry>, kScreenHeight + 2>> clearedEntering_;  // and the ways into each row
  std::vector<bool> clearingMayPay_;  // for each of backgrounds_: its bounds worked out, below what is known
  std::vector<bool> clearedFirst_;  // for each of backgrounds_: cleared before the frame as it stands
  // For each of backgrounds_, of the search from the first row: whether
  // nothing known bounded it, and the ends it found.
  std::vector<bool> clearedUnbounded_;
  std::vector<std::vector<Entry>> clearedEnds_;
  std::array<int, kScreenHeight + 2> leastFrom_{};  // the least of the rows from y down, however drawn
  RowLooks cleared_{};  // a row of blanks in the background cleared in

  // The frame's text styles on each background, most common first, as
  // (style code, count); filled for a background when first needed.
  std::array<std::vector<std::pair<int, int>>, 9> textStyles_;
  std::array<bool, 9> textStylesCounted_{};

  RowSearch rows_;
  Trail trail_;
  std::array<std::vector<Entry>, kScreenHeight + 2> entering_;
  std::vector<Entry> entries_;
  std::vector<Entry> next_;
  std::vector<Entry> starting_;
  std::vector<Entry> clearing_;
  std::vector<Entry> following_;
  std::vector<int> roots_;
  std::vector<int> grafts_;
  int enteredRows_ = 0;  // the rows whose ways in as it stands are known
  std::vector<int> backgrounds_;
  std::vector<int> found_;  // backgrounds of one row's clear
  std::vector<int> pens_;
  Entry best_;
  int bestCost_ = kUnreachable;
  bool bestCleared_ = false;  // the best way clears
};

}  // namespace console
