#pragma once

#include <cstdint>
#include <vector>

#include "console/ScreenBuffer.h"

namespace console {

// One piece of keyboard input as the console receives it.
struct InputEvent {
  enum class Kind : std::uint8_t {
    kCharacter,  // a key with a character: `code` is its code page 437 code
    kExtended,   // a key without one: `code` is its BIOS scan code
    kBreak,      // the break key
  };
  Kind kind = Kind::kCharacter;
  std::uint8_t code = 0;

  static InputEvent Character(std::uint8_t code) { return {Kind::kCharacter, code}; }
  static InputEvent Extended(std::uint8_t scanCode) { return {Kind::kExtended, scanCode}; }
  static InputEvent Break() { return {Kind::kBreak, 0}; }
  bool operator==(const InputEvent&) const = default;
};

// The screens of the disk's programs, as the programs name them: what a
// device may offer the reader beside the cells (a page's touch keys, its
// address, its reading view) depends on the screen, never on its texts.
enum class Screen : std::uint8_t {
  kNone,             // no screen named: between screens, or a program that names none
  kMenu,             // the main menu; number: the highlighted entry, 1 to 7
  kHelp,             // the help screen over the menu
  kNotice,           // the notice window over the menu
  kExitQuestion,     // "Are you sure you want to exit?" over the menu
  kSetupQuestion,    // the colour setup's first question
  kColourChoice,     // the colour setup's explanation, where F1 and F2 change the colours
  kPager,            // a page of a document; number: its menu entry, 1 to 5
  kPagerKeyBar,      // the pager's key bar over a page; number: as for kPager
  kMissingDocument,  // the notice that a document is not on the disk
  kNotSaved,         // the notice that the colours could not be saved
  kSela,             // the viewer; number: its page, 0 for the title picture
  kOmbrela,          // the umbrella in the rain
  kEnded,            // the notice after the disk has ended
};

// One screen as a program names it. `cameBack` tells a screen that shows
// again, once the one over it has closed, from one that has just come up.
struct ShownScreen {
  Screen screen = Screen::kNone;
  int number = 0;
  bool cameBack = false;
  bool operator==(const ShownScreen&) const = default;
};

// The seam between the console model and whatever shows it: a real terminal
// or a script in the tests. The model never talks to the platform otherwise.
class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // Makes the screen show `screen`, with the cursor at the absolute cell
  // (cursorX, cursorY). Called only when the program is about to wait.
  virtual void Present(const ScreenBuffer& screen, int cursorX, int cursorY) = 0;

  // Appends the input that is ready to `events`. With `wait`, blocks until
  // there is at least one event.
  virtual void ReadInput(std::vector<InputEvent>& events, bool wait) = 0;

  // True once the break key has been pressed; cheap enough to ask at every write.
  virtual bool BreakRequested() = 0;

  virtual void Bell() = 0;
  virtual void StartTone(int hz) = 0;
  virtual void StopTone() = 0;
  virtual void Sleep(int milliseconds) = 0;

  // Which screen the program shows from now on. Only a device that offers
  // more than the cells has a use for it; the others ignore it.
  virtual void ShowScreen(const ShownScreen& /*shown*/) {}
};

}  // namespace console
