#include "console/web/BrowserKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/web/BrowserKeyQueue.h"

namespace console {
namespace {

// Modifiers as the cases spell them: S shift, C ctrl, A alt, M meta.
BrowserKey Key(std::string_view key, std::string_view code, std::string_view modifiers = "") {
  BrowserKey k{key, code};
  k.shift = modifiers.find('S') != std::string_view::npos;
  k.ctrl = modifiers.find('C') != std::string_view::npos;
  k.alt = modifiers.find('A') != std::string_view::npos;
  k.meta = modifiers.find('M') != std::string_view::npos;
  return k;
}

std::string Show(const std::optional<InputEvent>& event) {
  if (!event) return "nothing";
  switch (event->kind) {
    case InputEvent::Kind::kBreak: return "break";
    case InputEvent::Kind::kExtended: return "0," + std::to_string(event->code);
    case InputEvent::Kind::kCharacter: break;
  }
  return std::to_string(event->code);
}

struct Case {
  const char* key;
  const char* code;
  const char* modifiers;
  const char* expected;  // as Show writes it
};

TEST(BrowserKeys, MapToThePcCodes) {
  const Case cases[] = {
      // Typed characters, as their code page 437 code.
      {"a", "KeyA", "", "97"},
      {"N", "KeyN", "S", "78"},
      {"y", "KeyY", "", "121"},
      {" ", "Space", "", "32"},
      {"7", "Digit7", "", "55"},
      {"5", "Numpad5", "", "53"},
      {"\xC3\xA9", "Digit2", "", "130"},       // é on a French keyboard
      {"\xC2\xA3", "Digit3", "S", "156"},      // £
      {"\xE2\x82\xAC", "KeyE", "CA", "nothing"},  // € (AltGr) is not in the code page
      {"@", "KeyQ", "CA", "64"},               // AltGr+Q on a German keyboard
      {"\xF0\x9F\x98\x80", "", "", "nothing"},  // an emoji from the on-screen keyboard
      // Keys with a code of their own.
      {"Enter", "Enter", "", "13"},
      {"Enter", "NumpadEnter", "", "13"},
      {"Escape", "Escape", "", "27"},
      {"Backspace", "Backspace", "", "8"},
      {"Tab", "Tab", "", "9"},
      {"Tab", "Tab", "S", "0,15"},
      {"Enter", "Enter", "A", "0,28"},
      // The extended keys and their Shift, Ctrl and Alt forms.
      {"F1", "F1", "", "0,59"},
      {"F2", "F2", "", "0,60"},
      {"F3", "F3", "", "0,61"},
      {"F10", "F10", "", "0,68"},
      {"F1", "F1", "S", "0,84"},
      {"F1", "F1", "C", "0,94"},
      {"F1", "F1", "A", "0,104"},
      {"F11", "F11", "", "0,133"},
      {"F12", "F12", "S", "0,136"},
      {"ArrowUp", "ArrowUp", "", "0,72"},
      {"ArrowDown", "ArrowDown", "", "0,80"},
      {"ArrowLeft", "ArrowLeft", "", "0,75"},
      {"ArrowRight", "ArrowRight", "", "0,77"},
      {"ArrowUp", "ArrowUp", "S", "0,72"},
      {"ArrowUp", "ArrowUp", "C", "0,141"},
      {"ArrowDown", "ArrowDown", "A", "0,160"},
      {"Home", "Home", "", "0,71"},
      {"End", "End", "", "0,79"},
      {"PageUp", "PageUp", "", "0,73"},
      {"PageDown", "PageDown", "C", "0,118"},
      {"Insert", "Insert", "", "0,82"},
      {"Delete", "Delete", "", "0,83"},
      {"Clear", "Numpad5", "", "0,76"},
      // Alt with letters and digits, by the physical key.
      {"n", "KeyN", "A", "0,49"},
      {"d", "KeyD", "A", "0,32"},
      {"2", "Digit2", "A", "0,121"},
      {"0", "Digit0", "A", "0,129"},
      {"\xE2\x88\x82", "KeyD", "A", "0,32"},  // a Mac's Option+D types a character
      {"-", "Minus", "A", "0,130"},
      // Ctrl with letters as control codes; Ctrl-C and Ctrl+Break break.
      {"a", "KeyA", "C", "1"},
      {"z", "KeyZ", "C", "26"},
      {"c", "KeyC", "C", "break"},
      {"C", "KeyC", "CS", "break"},
      {"\xD1\x81", "KeyC", "C", "break"},  // Ctrl with the Cyrillic letter on the C key
      {"Cancel", "Pause", "C", "break"},
      {"Pause", "Pause", "C", "break"},
      {"c", "KeyC", "", "99"},
      // Nothing for keys the PC has no code for.
      {"Shift", "ShiftLeft", "S", "nothing"},
      {"Control", "ControlLeft", "C", "nothing"},
      {"Dead", "BracketLeft", "", "nothing"},
      {"Process", "KeyA", "", "nothing"},
      {"Unidentified", "", "", "nothing"},
      {"", "", "", "nothing"},
      {"\xC3", "", "", "nothing"},  // a broken UTF-8 sequence
      {"ab", "", "", "nothing"},
      {"c", "KeyC", "M", "nothing"},  // the system's copy, not the break key
      {"\x01", "", "", "nothing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(InputFromBrowserKey(Key(c.key, c.code, c.modifiers))), c.expected)
        << c.key << " " << c.code << " " << c.modifiers;
  }
}

TEST(BrowserKeys, TheBrowserKeepsItsOwnShortcutsAndNotTheDisksKeys) {
  const Case leftToBrowser[] = {
      {"F5", "F5", "", ""},      {"F11", "F11", "", ""},   {"F12", "F12", "", ""},
      {"r", "KeyR", "C", ""},    {"I", "KeyI", "CS", ""},  {"t", "KeyT", "C", ""},
      {"ArrowLeft", "ArrowLeft", "A", ""},  {"PageDown", "PageDown", "C", ""},
      {"c", "KeyC", "M", ""},    {"d", "KeyD", "A", ""},
  };
  for (const Case& c : leftToBrowser) {
    EXPECT_TRUE(LeftToBrowser(Key(c.key, c.code, c.modifiers))) << c.key << " " << c.modifiers;
  }
  const Case keptByTheDisk[] = {
      {"F1", "F1", "", ""},      {"F3", "F3", "", ""},     {"ArrowDown", "ArrowDown", "", ""},
      {" ", "Space", "", ""},    {"/", "Slash", "", ""},   {"'", "Quote", "", ""},
      {"Tab", "Tab", "", ""},    {"Enter", "Enter", "", ""},  {"Escape", "Escape", "", ""},
      {"c", "KeyC", "C", ""},    {"Cancel", "Pause", "C", ""},  {"@", "KeyQ", "CA", ""},
  };
  for (const Case& c : keptByTheDisk) {
    EXPECT_FALSE(LeftToBrowser(Key(c.key, c.code, c.modifiers))) << c.key << " " << c.modifiers;
  }
}


TEST(BrowserKeyQueue, HandsOverKeysInOrderAndTheBreakKeyAloneOnceItEmptiedThem) {
  BrowserKeyQueue queue;
  EXPECT_FALSE(queue.HasInput());
  EXPECT_FALSE(queue.TakeKey(Key("Shift", "ShiftLeft", "S")));  // no PC code: not kept
  EXPECT_FALSE(queue.HasInput());
  EXPECT_TRUE(queue.TakeKey(Key("a", "KeyA")));
  EXPECT_TRUE(queue.TakeKey(Key("F1", "F1")));
  std::vector<InputEvent> events;
  queue.HandOver(events);
  EXPECT_EQ(events, (std::vector<InputEvent>{InputEvent::Character('a'), InputEvent::Extended(59)}));
  EXPECT_FALSE(queue.HasInput());

  queue.TakeKey(Key("b", "KeyB"));
  queue.TakeKey(Key("c", "KeyC", "C"));  // the break key
  queue.TakeKey(Key("d", "KeyD"));
  events.clear();
  queue.HandOver(events);
  EXPECT_EQ(events, std::vector<InputEvent>{InputEvent::Break()});
  events.clear();
  queue.HandOver(events);
  EXPECT_EQ(events, std::vector<InputEvent>{InputEvent::Character('d')});

  queue.TakeKey(Key("c", "KeyC", "C"));
  EXPECT_TRUE(queue.TakeBreak());
  EXPECT_FALSE(queue.TakeBreak());
  EXPECT_FALSE(queue.HasInput());
}

}  // namespace
}  // namespace console
