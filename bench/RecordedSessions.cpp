#include "bench/RecordedSessions.h"

#include <deque>
#include <fstream>
#include <iterator>
#include <functional>
#include <string_view>

#include "console/Codes.h"
#include "console/Console.h"
#include "console/ConsoleDevice.h"
#include "menu/CollectionDocuments.h"
#include "menu/Shelf.h"
#include "tests/support/TempDirectory.h"
#include "viewer/Viewer.h"

namespace bench {

namespace {

namespace keys = console::keys;
using console::InputEvent;

struct Key {
  std::string name;
  InputEvent event;
};

Key Plain(std::string name, char code) { return {std::move(name), InputEvent::Character(static_cast<std::uint8_t>(code))}; }
Key Extended(std::string name, std::uint8_t scanCode) { return {std::move(name), InputEvent::Extended(scanCode)}; }

// Thrown when the keys have run out, to stop the program at its wait.
struct KeysUsedUp {};

// A console device that hands out one key per wait, as a reader typing
// slower than the program draws, and records what is presented meanwhile.
class RecordingDevice : public console::ConsoleDevice {
 public:
  RecordingDevice(Session& session, std::deque<Key> keys) : session_(session), keys_(std::move(keys)) {
    session_.interactions.push_back({"start", {}});
    terminalUnknown_ = true;
  }

  // Another program ran: the next frame finds the terminal unknown.
  void ProgramRan() { terminalUnknown_ = true; }

  void Present(const console::ScreenBuffer& screen, int cursorX, int cursorY) override {
    session_.interactions.back().frames.push_back({screen, cursorX, cursorY, terminalUnknown_});
    terminalUnknown_ = false;
  }
  void ReadInput(std::vector<InputEvent>& events, bool wait) override {
    if (!wait) return;  // nothing typed ahead
    if (keys_.empty()) throw KeysUsedUp{};
    session_.interactions.push_back({keys_.front().name, {}});
    events.push_back(keys_.front().event);
    keys_.pop_front();
  }
  bool BreakRequested() override { return false; }
  void Bell() override {}
  void StartTone(int) override {}
  void StopTone() override {}
  void Sleep(int) override {}

 private:
  Session& session_;
  std::deque<Key> keys_;
  bool terminalUnknown_ = false;
};

class RecordingPlatform : public menu::MenuPlatform {
 public:
  explicit RecordingPlatform(RecordingDevice& device) : device_(device) {}
  menu::CalendarDate Today() override { return {1990, 9, 3, 1}; }
  void StartProgram(std::string_view) override { device_.ProgramRan(); }

 private:
  RecordingDevice& device_;
};

Session RecordShelf(std::string name, std::string_view settings, std::deque<Key> keys) {
  Session session{std::move(name), {}};
  testing_support::TempDirectory directory;
  if (!settings.empty()) directory.Write("Lyrix.INI", settings);
  for (const std::string_view document : menu::kCollectionDocuments) {
    std::ifstream in(std::string(DISK_DIR) + "/" + std::string(document), std::ios::binary);
    directory.Write(std::string(document), std::string(std::istreambuf_iterator<char>(in), {}));
  }
  RecordingDevice device(session, std::move(keys));
  console::Console console(device);
  RecordingPlatform platform(device);
  menu::Shelf shelf(console, platform, directory.Path());
  try {
    shelf.Run();
  } catch (const KeysUsedUp&) {
  }
  // The key that ran out was never typed.
  if (session.interactions.back().frames.empty()) session.interactions.pop_back();
  return session;
}

Session RecordViewer() {
  Session session{"Sela", {}};
  std::deque<Key> keys;
  for (int page = 1; page <= 26; ++page) keys.push_back(Plain("SPACE to page " + std::to_string(page), ' '));
  RecordingDevice device(session, std::move(keys));
  console::Console console(device);
  try {
    viewer::RunViewer(console);
  } catch (const KeysUsedUp&) {
  }
  if (session.interactions.back().frames.empty()) session.interactions.pop_back();
  return session;
}

// Pages of Vanto after its first, SPACE after SPACE.
void TurnPages(std::deque<Key>& keys, int pages, const std::string& prefix) {
  for (int page = 2; page <= pages; ++page) keys.push_back(Plain(prefix + "SPACE to page " + std::to_string(page), ' '));
}

}  // namespace

std::vector<Session> RecordSessions() {
  std::vector<Session> sessions;
  constexpr int kVantoPages = 13;

  // The menu in white on black: every key of the main menu, its screens,
  // the pager through Vanto, a program started, the setup reached by F2.
  std::deque<Key> menu;
  for (int entry = 2; entry <= 7; ++entry) menu.push_back(Extended("Down to " + std::to_string(entry), keys::kDown));
  menu.push_back(Extended("Down wraps to 1", keys::kDown));
  menu.push_back(Extended("Up wraps to 7", keys::kUp));
  menu.push_back(Extended("Down wraps to 1 again", keys::kDown));
  menu.push_back(Extended("F1 help", keys::kF1));
  menu.push_back(Plain("help: SPACE back", ' '));
  menu.push_back(Extended("F3 notice", keys::kF3));
  menu.push_back(Plain("notice: key back", ' '));
  menu.push_back(Plain("Esc exit question", keys::kEsc));
  menu.push_back(Plain("question: Enter says no", keys::kEnter));
  menu.push_back(Plain("4 opens Vanto", '4'));
  TurnPages(menu, kVantoPages, "pager: ");
  menu.push_back(Extended("pager: F1 key bar", keys::kF1));
  menu.push_back(Plain("pager: Esc back to menu", keys::kEsc));
  menu.push_back(Plain("6 runs Sela, menu back", '6'));
  menu.push_back(Extended("F2 colour setup", keys::kF2));
  menu.push_back(Plain("setup: Y", 'Y'));
  for (int i = 1; i <= 3; ++i) menu.push_back(Extended("setup: F1 print colour " + std::to_string(i), keys::kF1));
  for (int i = 1; i <= 3; ++i) menu.push_back(Extended("setup: F2 background " + std::to_string(i), keys::kF2));
  menu.push_back(Plain("setup: Enter, menu back", keys::kEnter));
  menu.push_back(Plain("Esc exit question again", keys::kEsc));
  sessions.push_back(RecordShelf("menu", "N\r\n0\r\n15\r\n", std::move(menu)));

  // The pager in the reader's colours: yellow on blue.
  std::deque<Key> colours;
  colours.push_back(Plain("4 opens Vanto", '4'));
  TurnPages(colours, kVantoPages, "pager: ");
  colours.push_back(Plain("pager: Esc back to menu", keys::kEsc));
  sessions.push_back(RecordShelf("pager in colour", "Y\r\n1\r\n14\r\n", std::move(colours)));

  // A first start: the colour setup through every print colour and
  // background, then the menu.
  std::deque<Key> setup;
  setup.push_back(Plain("Y", 'Y'));
  for (int i = 1; i <= 16; ++i) setup.push_back(Extended("F1 print colour " + std::to_string(i), keys::kF1));
  for (int i = 1; i <= 8; ++i) setup.push_back(Extended("F2 background " + std::to_string(i), keys::kF2));
  setup.push_back(Plain("Enter, menu", keys::kEnter));
  sessions.push_back(RecordShelf("first start", "", std::move(setup)));

  sessions.push_back(RecordViewer());
  return sessions;
}

}  // namespace bench
