#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/ConsoleDevice.h"

namespace testing_support {

// Thrown when a program waits for a key that the script does not hold; a
// test uses it to stop a routine at a key wait and look at the screen.
struct ScriptExhausted {};

// The console's realisation for tests: keys come from a script, everything
// else is recorded.
class ScriptedDevice : public console::ConsoleDevice {
 public:
  // Queues keys typed ahead one by one: each read of the device hands over
  // one, so they never crowd the keyboard buffer.
  void Type(std::string_view characters);
  void TypeCode(std::uint8_t code) { QueueKeys({console::InputEvent::Character(code)}); }
  void TypeExtended(std::uint8_t scanCode) { QueueKeys({console::InputEvent::Extended(scanCode)}); }
  void TypeBreak() { QueueKeys({console::InputEvent::Break()}); }
  // Queues keys that arrive all at once, as a paste's do: one read of the
  // device hands them all over. With `whileWaiting` they come only once the
  // program waits for a key; a read that does not wait finds nothing yet.
  void TypeTogether(std::vector<console::InputEvent> keys, bool whileWaiting = false) {
    QueueKeys(std::move(keys), whileWaiting);
  }
  // Runs `action` when the program reaches this point of the script, as a
  // test's way to act between two keys (mark cells, replace a file).
  void Then(std::function<void()> action) {
    Step step;
    step.action = std::move(action);
    script_.push_back(std::move(step));
  }
  bool ScriptEmpty() const { return script_.empty(); }
  // The break key, pressed while the program works: the console asks for it
  // at every write, key read, tone and pause, and is told of it when it asks
  // for the (checks + 1)th time from now. It is told once, as a program ends
  // on it; a break typed with TypeBreak comes as input instead.
  void BreakAfterChecks(int checks) { breakAtCheck_ = breakChecks + checks + 1; }

  void Present(const console::ScreenBuffer& screen, int cursorX, int cursorY) override;
  void ReadInput(std::vector<console::InputEvent>& events, bool wait) override;
  bool BreakRequested() override { return ++breakChecks == breakAtCheck_; }
  void Bell() override { sounds.emplace_back("Bell"); }
  void StartTone(int hz) override { sounds.push_back("StartTone " + std::to_string(hz)); }
  void StopTone() override { sounds.emplace_back("StopTone"); }
  void Sleep(int milliseconds) override { sounds.push_back("Pause " + std::to_string(milliseconds)); }
  void ShowScreen(const console::ShownScreen& shown) override { shownScreens.push_back(shown); }

  // What was presented last, and how often.
  console::ScreenBuffer presentedScreen;
  int presentedCursorX = 0;
  int presentedCursorY = 0;
  int presentCount = 0;
  // Speaker, bell and pauses in the order they happened.
  std::vector<std::string> sounds;
  // How often the console has asked for the break key.
  int breakChecks = 0;
  // The screens the programs named, in order.
  std::vector<console::ShownScreen> shownScreens;

 private:
  struct Step {
    std::vector<console::InputEvent> keys;  // what one read hands over
    std::function<void()> action;           // when set, the step is this action
    bool whileWaiting = false;              // the keys come only to a read that waits
  };
  void QueueKeys(std::vector<console::InputEvent> keys, bool whileWaiting = false) {
    Step step;
    step.keys = std::move(keys);
    step.whileWaiting = whileWaiting;
    script_.push_back(std::move(step));
  }

  std::deque<Step> script_;
  int breakAtCheck_ = 0;  // 0: no break arranged
};

}  // namespace testing_support
