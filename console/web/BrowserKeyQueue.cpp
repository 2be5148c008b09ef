/*
 * Turns page keydowns into console input and holds it until the console asks, with the break key
 * kept apart as a flag.
 */
#include "console/web/BrowserKeyQueue.h"

#include <optional>
#include <utility>

namespace console {

bool BrowserKeyQueue::TakeKey(const BrowserKey& key) {
  const std::optional<InputEvent> event = InputFromBrowserKey(key);
  if (!event) return false;
  if (event->kind == InputEvent::Kind::kBreak) {
    // The break key empties the keyboard buffer.
    keys_.clear();
    breakPending_ = true;
  } else {
    keys_.push_back(*event);
  }
  // A key can be queued and still be left to the browser, as F5 is.
  return !LeftToBrowser(key);
}

// Keys typed after the break stay queued for the next call.
void BrowserKeyQueue::HandOver(std::vector<InputEvent>& events) {
  if (std::exchange(breakPending_, false)) {
    events.push_back(InputEvent::Break());
    return;
  }
  events.insert(events.end(), keys_.begin(), keys_.end());
  keys_.clear();
}

bool BrowserKeyQueue::TakeBreak() { return std::exchange(breakPending_, false); }

}  // namespace console
