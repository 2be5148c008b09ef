#pragma once

#include <deque>
#include <vector>

#include "console/ConsoleDevice.h"
#include "console/web/BrowserKeys.h"

namespace console {

// The keys the page has handed over that the console has not yet taken.
// It holds every one of them: the keyboard buffer's limit is the console's,
// the same for every realisation, so a burst of keys loses the same keys in
// a browser as in a terminal.
class BrowserKeyQueue {
 public:
  // A keydown from the page; true when the page should keep it from the
  // browser.
  bool TakeKey(const BrowserKey& key);
  // True when a key or the break key waits.
  bool HasInput() const { return breakPending_ || !keys_.empty(); }
  // Moves what waits to `events`: the break key alone when it was pressed,
  // else every key in the order typed.
  void HandOver(std::vector<InputEvent>& events);
  // Takes the break key: true once after it was pressed.
  bool TakeBreak();

 private:
  std::deque<InputEvent> keys_;
  bool breakPending_ = false;
};

}  // namespace console
