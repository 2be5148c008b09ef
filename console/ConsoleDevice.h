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
};

}  // namespace console
