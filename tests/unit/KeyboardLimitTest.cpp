// A burst of keys, as a paste gives, reaches the console through a
// terminal's key decoder or through the browser page's key queue; either
// way the console's keyboard buffer keeps the same keys and loses the rest.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/Console.h"
#include "console/terminal/KeyDecoder.h"
#include "console/web/BrowserKeyQueue.h"
#include "tests/support/ScriptedDevice.h"

namespace console {
namespace {

using testing_support::ScriptedDevice;
using testing_support::ScriptExhausted;

// What a program that waits for keys reads when `burst` arrives all at once
// while it waits, and whether the console rang the bell for keys it lost.
struct Reading {
  std::string codes;
  bool bell = false;
  bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Reading& reading) {
  out << '"';
  for (const char c : reading.codes) {
    if (c >= ' ' && c < 127) {
      out << c;
    } else {
      out << '\\' << (c & 0xFF);
    }
  }
  return out << '"' << (reading.bell ? " with a bell" : " without a bell");
}

Reading ReadAll(const std::vector<InputEvent>& burst) {
  ScriptedDevice device;
  Console console(device);
  device.TypeTogether(burst, true);
  Reading reading;
  try {
    for (;;) reading.codes += static_cast<char>(console.GetKey());
  } catch (const ScriptExhausted&) {
  }
  reading.bell = device.sounds == std::vector<std::string>{"Bell"};
  return reading;
}

std::vector<InputEvent> FromTerminal(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed(bytes, events);
  decoder.Flush(events);
  return events;
}

std::vector<InputEvent> FromBrowser(const std::vector<BrowserKey>& keys) {
  BrowserKeyQueue queue;
  for (const BrowserKey& key : keys) queue.TakeKey(key);
  std::vector<InputEvent> events;
  queue.HandOver(events);
  return events;
}

std::string Repeat(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

std::vector<BrowserKey> Repeat(const std::vector<BrowserKey>& keys, int times) {
  std::vector<BrowserKey> repeated;
  for (int i = 0; i < times; ++i) repeated.insert(repeated.end(), keys.begin(), keys.end());
  return repeated;
}

TEST(KeyboardLimit, ABurstOfKeysLosesTheSameKeysInATerminalAndInABrowser) {
  const BrowserKey x{"x", "KeyX"};
  const BrowserKey down{"ArrowDown", "ArrowDown"};
  const BrowserKey enter{"Enter", "Enter"};
  struct Case {
    const char* name;
    std::string terminalBytes;
    std::vector<BrowserKey> browserKeys;
    Reading expected;
  };
  // The waiting program takes the first key as it comes; the buffer holds
  // fifteen more, an extended key (0, then its scan code) as one of them.
  const Case cases[] = {
      {"sixteen keys, all kept", Repeat("x", 16), Repeat({x}, 16), {std::string(16, 'x'), false}},
      {"twenty-seven keys, eleven lost", Repeat("x", 27), Repeat({x}, 27), {std::string(16, 'x'), true}},
      {"extended keys count as one key each", Repeat("\x1b[B", 20), Repeat({down}, 20),
       {Repeat(std::string("\0P", 2), 16), true}},
      {"a long paste of lines", Repeat("xx\r", 100), Repeat({x, x, enter}, 100),
       {Repeat("xx\r", 5) + "x", true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(FromTerminal(c.terminalBytes)), c.expected) << c.name << ", in a terminal";
    EXPECT_EQ(ReadAll(FromBrowser(c.browserKeys)), c.expected) << c.name << ", in a browser";
  }
}

}  // namespace
}  // namespace console
