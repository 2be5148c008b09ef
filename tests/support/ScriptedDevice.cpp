/*
 * Plays a test's script to the console, one step of keys a read, and keeps a copy of the last
 * screen presented.
 */
#include "tests/support/ScriptedDevice.h"

namespace testing_support {

void ScriptedDevice::Type(std::string_view characters) {
  for (const char c : characters) TypeCode(static_cast<std::uint8_t>(c));
}

void ScriptedDevice::Present(const console::ScreenBuffer& screen, int cursorX, int cursorY) {
  presentedScreen = screen;
  presentedCursorX = cursorX;
  presentedCursorY = cursorY;
  ++presentCount;
}

void ScriptedDevice::ReadInput(std::vector<console::InputEvent>& events, bool wait) {
  while (!script_.empty() && script_.front().action) {
    const std::function<void()> action = script_.front().action;
    // The action is copied and removed before it runs, so one that throws is not run again by a
    // later read.
    script_.pop_front();
    action();
  }
  if (script_.empty()) {
    if (wait) throw ScriptExhausted{};
    return;
  }
  const Step& step = script_.front();
  if (step.whileWaiting && !wait) return;
  // One step a read, so that a break typed alone lands exactly where it was typed.
  events.insert(events.end(), step.keys.begin(), step.keys.end());
  script_.pop_front();
}

}  // namespace testing_support
