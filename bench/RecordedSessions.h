#pragma once

// What the menu program and the viewer show, key after key, as recorded on
// the scripted console: for each key every frame the program presented
// until it waited for the next one. The frames are the same cells a
// terminal would be sent, so any renderer can be measured on them.

#include <string>
#include <vector>

#include "console/ScreenBuffer.h"

namespace bench {

struct Frame {
  console::ScreenBuffer screen;
  int cursorX = 1;
  int cursorY = 1;
  // The terminal's contents are unknown before this frame: the program's
  // first, or the menu's first after a program it started.
  bool terminalUnknown = false;
};

// One key, or the start, and what it showed.
struct Interaction {
  std::string name;
  std::vector<Frame> frames;
};

struct Session {
  std::string name;
  std::vector<Interaction> interactions;
};

// Every session: the menu's keys, its pager in white on black and in
// colour, the colour setup of a first start, and the viewer's pages.
std::vector<Session> RecordSessions();

}  // namespace bench
