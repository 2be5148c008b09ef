#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/terminal/SearchTerminal.h"

namespace console {

// The steps of the ways a search has followed, each step pointing to the
// one before, so that ways that part share what they had in common. Only
// the way chosen in the end is written out as bytes.
class Trail {
 public:
  enum class Kind : std::uint8_t {
    kMove,         // the cursor from (x, y) to (toX, toY)
    kPenChange,    // fromPen to toPen
    kErase,        // from x up to toX, in background toY - 1
    kWrite,        // `count` cells from (x, y)
    kRepeat,       // the cell (x, y), then a repeat of it `count` times
    kClear,        // everything, in the pen's background
    kClearBelow,   // from the cursor down
  };
  // Twelve bytes: a pen change keeps its pens' keys (fourteen bits each)
  // where the others keep their cells.
  struct Step {
    int before = -1;
    Kind kind = Kind::kMove;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t toX = 0;  // or the count
    std::uint8_t toY = 0;
    int FromPen() const { return x | y << 8; }
    int ToPen() const { return toX | toY << 8; }
  };

  void Clear() { steps_.clear(); }
  // Gives back the steps of a frame that took many; whether it did.
  bool ReleaseLarge() {
    if (steps_.capacity() <= kStepsKept) return false;
    std::vector<Step>().swap(steps_);
    return true;
  }
  // Adds `step` after `before`; the new step's index.
  int Add(int before, Step step) {
    step.before = before;
    steps_.push_back(step);
    return static_cast<int>(steps_.size()) - 1;
  }
  int Move(int before, int fromX, int fromY, int toX, int toY) {
    return Add(before, {-1, Kind::kMove, Byte(fromX), Byte(fromY), Byte(toX), Byte(toY)});
  }
  int PenChange(int before, int fromPen, int toPen) {
    return Add(before, {-1, Kind::kPenChange, Byte(fromPen), Byte(fromPen >> 8), Byte(toPen), Byte(toPen >> 8)});
  }
  int Erase(int before, int x, int end, int background) {
    return Add(before, {-1, Kind::kErase, Byte(x), 0, Byte(end), Byte(background + 1)});
  }
  int Write(int before, int x, int y, int count) { return Add(before, {-1, Kind::kWrite, Byte(x), Byte(y), Byte(count), 0}); }
  int Repeat(int before, int x, int y, int count) {
    return Add(before, {-1, Kind::kRepeat, Byte(x), Byte(y), Byte(count), 0});
  }

  // The way that ends with step `last` with its steps after the first of
  // `roots` it passes (back from `last`) moved to after the step of
  // `grafts` beside that root; the new last step's index.
  int Graft(int last, const std::vector<int>& roots, const std::vector<int>& grafts);

  // Appends the bytes of the way that ends with step `last`.
  void Append(std::string& out, const SearchTerminal& terminal, int last);

 private:
  static std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value); }

  static constexpr std::size_t kStepsKept = 512;
  std::vector<Step> steps_;
  std::vector<int> way_;  // the chosen way's steps, gathered backwards
};

}  // namespace console
