#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "console/ConsoleDevice.h"
#include "console/ScreenBuffer.h"

namespace console {

// Thrown when the break key ends the program, after the console has written
// its "^C" and line end; each program's entry catches it and exits with 255.
struct BreakExit {};

inline constexpr int kBreakExitCode = 255;

// The keys the keyboard buffer holds, as the PC's BIOS held them: a ring of
// 16 entries of which one always stays free, so 15 keys, an extended key
// being one entry. A key that finds the buffer full is lost, with a bell.
// A program that waits takes the first key of a burst as it comes, so a
// paste typed into a waiting program keeps its first 16 keys. This is the
// one limit: every device hands over all the keys it has, so a terminal and
// a browser lose the same keys.
inline constexpr std::size_t kKeyboardBufferKeys = 15;

// The text console: an 80 x 25 cell screen with a console window, a cursor,
// a text attribute, the PC's writing rules and the PC's keyboard buffer.
// It is pure: everything that leaves it goes through the ConsoleDevice.
class Console {
 public:
  // Start-up: the window is the whole screen and the text attribute is taken
  // from the cell under the cursor; nothing is cleared.
  explicit Console(ConsoleDevice& device, const ScreenBuffer& screen = ScreenBuffer(),
                   int cursorX = 1, int cursorY = 1);

  // Console window, in screen coordinates; ignored unless it lies on the screen.
  void SetWindow(int x1, int y1, int x2, int y2);
  void ClearWindow();

  // Cursor, relative to the window; positions outside the window are ignored.
  void MoveCursor(int x, int y);
  int CursorX() const { return cursorX_; }
  int CursorY() const { return cursorY_; }
  int WindowLeft() const { return windowLeft_; }
  int WindowTop() const { return windowTop_; }
  int WindowRight() const { return windowRight_; }
  int WindowBottom() const { return windowBottom_; }

  // Colours take the low 8 bits of `colour`, as the PC's console does.
  void SetTextColour(int colour);
  void SetBackground(int colour);
  std::uint8_t TextAttribute() const { return textAttribute_; }
  void SetTextAttribute(std::uint8_t attribute) { textAttribute_ = attribute; }

  void WriteText(std::string_view text);
  void WriteChar(std::uint8_t character);
  void WriteNumber(long long number);
  void EndLine();

  // One code per call; a key without a character gives 0 and then its scan code.
  // Like KeyPressed, it first moves the keys that have come into the buffer.
  std::uint8_t GetKey();
  // True when GetKey has a code to give at once; takes the input that is
  // ready from the device without waiting for more.
  bool KeyPressed();

  void StartTone(int hz);
  void Pause(int milliseconds);
  void StopTone();

  // Shows the current frame now: before the program hands the terminal to
  // another program, and at the end.
  void Present();

  // Which screen the program shows, handed to the device; ShowingScreen
  // below is how a screen routine says it.
  void ShowScreen(const ShownScreen& shown);
  const ShownScreen& Shown() const { return shown_; }

  // The cells, read and written directly by the window stack.
  ScreenBuffer& Screen() { return screen_; }
  const ScreenBuffer& Screen() const { return screen_; }

 private:
  int WindowWidth() const { return windowRight_ - windowLeft_ + 1; }
  int WindowHeight() const { return windowBottom_ - windowTop_ + 1; }
  void Put(std::uint8_t character);
  void LineFeed();
  void ScrollUp();
  void CheckBreak();
  void TakeInput(bool wait);
  [[noreturn]] void EndByBreak();

  ConsoleDevice& device_;
  ScreenBuffer screen_;
  int windowLeft_ = 1;
  int windowTop_ = 1;
  int windowRight_ = kScreenWidth;
  int windowBottom_ = kScreenHeight;
  int cursorX_ = 1;  // relative to the window
  int cursorY_ = 1;
  std::uint8_t textAttribute_ = 0x07;
  std::deque<InputEvent> keyboardBuffer_;      // keys not yet read, at most kKeyboardBufferKeys
  std::optional<std::uint8_t> pendingScanCode_;  // of the extended key whose 0 GetKey gave
  std::vector<InputEvent> incoming_;            // reused for each read of the device
  ShownScreen shown_;
};

// A screen routine's one line that names its screen: from here to the end
// of the scope that holds it, the program shows `screen`; then the screen
// that was named before shows again, as the windows under it do.
class ShowingScreen {
 public:
  ShowingScreen(Console& console, Screen screen, int number = 0) : console_(console), under_(console.Shown()) {
    console_.ShowScreen({screen, number, false});
  }
  ~ShowingScreen() {
    under_.cameBack = true;
    console_.ShowScreen(under_);
  }
  ShowingScreen(const ShowingScreen&) = delete;
  ShowingScreen& operator=(const ShowingScreen&) = delete;

 private:
  Console& console_;
  ShownScreen under_;
};

}  // namespace console
