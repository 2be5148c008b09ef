/*
 * Models a PC text screen in memory: writing changes cells, the cursor and the attribute, and the
 * device sees the result only when Present hands it the whole buffer. All text ends up in Put,
 * which works in window coordinates and adds the window's corner to reach a cell. Input travels
 * from the device through TakeInput into a queue of codes that GetKey empties one at a time. Most
 * public operations that write, read keys or wait first call CheckBreak, so a pressed break key
 * ends them by an exception.
 */
#include "console/Console.h"

#include <cstring>
#include <string>

#include "console/Codes.h"

namespace console {

namespace {
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kBackgroundBits = 0x70;
constexpr std::uint8_t kTextColourBits = 0x0F;
// Tones at or below this pitch are inaudible on the PC speaker and ignored.
constexpr int kLowestTone = 18;
}  // namespace

Console::Console(ConsoleDevice& device, const ScreenBuffer& screen, int cursorX, int cursorY)
    : device_(device), screen_(screen) {
  // A position off the screen is dropped as a whole and leaves the cursor at (1, 1). The window is
  // still the full screen here, so absolute and window coordinates agree.
  if (cursorX >= 1 && cursorX <= kScreenWidth && cursorY >= 1 && cursorY <= kScreenHeight) {
    cursorX_ = cursorX;
    cursorY_ = cursorY;
  }
  // Blink is not inherited: a cell with attribute 0x9E gives 0x1E.
  textAttribute_ = static_cast<std::uint8_t>(screen_.Attribute(cursorX_, cursorY_) & ~kBlinkBit);
}

void Console::SetWindow(int x1, int y1, int x2, int y2) {
  // A refused window leaves both the old window and the cursor as they were. An accepted one is at
  // least one cell wide and high.
  if (x1 < 1 || x1 > x2 || x2 > kScreenWidth || y1 < 1 || y1 > y2 || y2 > kScreenHeight) return;
  windowLeft_ = x1;
  windowTop_ = y1;
  windowRight_ = x2;
  windowBottom_ = y2;
  // The old position could lie outside the new window, so the cursor goes home.
  cursorX_ = 1;
  cursorY_ = 1;
}

void Console::ClearWindow() {
  for (int y = windowTop_; y <= windowBottom_; ++y) {
    for (int x = windowLeft_; x <= windowRight_; ++x) screen_.SetCell(x, y, ' ', textAttribute_);
  }
  cursorX_ = 1;
  cursorY_ = 1;
}

void Console::MoveCursor(int x, int y) {
  if (x < 1 || x > WindowWidth() || y < 1 || y > WindowHeight()) return;
  cursorX_ = x;
  cursorY_ = y;
}

void Console::SetTextColour(int colour) {
  const int low = colour & 0xFF;
  // Numbers from 16 up blink, and smaller ones switch blinking off again. With attribute 0x17,
  // colour 20 gives 0x10 | 0x04 | 0x80 = 0x94.
  const std::uint8_t blink = low >= 16 ? kBlinkBit : 0;
  textAttribute_ = static_cast<std::uint8_t>((textAttribute_ & kBackgroundBits) | (low & kTextColourBits) | blink);
}

void Console::SetBackground(int colour) {
  const int background = (colour & 0xFF) % 8;
  textAttribute_ = static_cast<std::uint8_t>((textAttribute_ & ~kBackgroundBits) | (background << 4));
}

void Console::WriteText(std::string_view text) {
  CheckBreak();
  for (const char c : text) Put(static_cast<std::uint8_t>(c));
}

void Console::WriteChar(std::uint8_t character) {
  CheckBreak();
  Put(character);
}

void Console::WriteNumber(long long number) { WriteText(std::to_string(number)); }

void Console::EndLine() {
  CheckBreak();
  Put(text::kCarriageReturn);
  Put(text::kLineFeed);
}

void Console::Put(std::uint8_t character) {
  switch (character) {
    case text::kBell:
      device_.Bell();
      return;
    case text::kBackspace:
      // Backspace only moves: it erases nothing and stops at the window's left edge.
      if (cursorX_ > 1) --cursorX_;
      return;
    case text::kLineFeed:
      LineFeed();
      return;
    case text::kCarriageReturn:
      cursorX_ = 1;
      return;
    default:
      break;
  }
  screen_.SetCell(windowLeft_ + cursorX_ - 1, windowTop_ + cursorY_ - 1, character, textAttribute_);
  // The wrap happens as soon as the last column is filled, so the cursor is always on a real cell,
  // and writing the bottom right cell scrolls the window.
  if (++cursorX_ > WindowWidth()) {
    cursorX_ = 1;
    LineFeed();
  }
}

void Console::LineFeed() {
  if (cursorY_ < WindowHeight()) {
    ++cursorY_;
  } else {
    ScrollUp();
  }
}

void Console::ScrollUp() {
  const std::size_t rowBytes = static_cast<std::size_t>(WindowWidth()) * kBytesPerCell;
  // Rows move from the top down, so each is copied before it is overwritten. In a window one row
  // high nothing moves and the row is just blanked.
  for (int y = windowTop_; y < windowBottom_; ++y) {
    std::memmove(screen_.CellPointer(windowLeft_, y), screen_.CellPointer(windowLeft_, y + 1), rowBytes);
  }
  for (int x = windowLeft_; x <= windowRight_; ++x) screen_.SetCell(x, windowBottom_, ' ', textAttribute_);
}

std::uint8_t Console::GetKey() {
  CheckBreak();
  if (keyCodes_.empty()) TakeInput(false);
  // The frame is shown only when no key is ready, just before the call that blocks.
  while (keyCodes_.empty()) {
    Present();
    TakeInput(true);
  }
  const std::uint8_t code = keyCodes_.front();
  keyCodes_.pop_front();
  return code;
}

bool Console::KeyPressed() {
  CheckBreak();
  if (keyCodes_.empty()) TakeInput(false);
  return !keyCodes_.empty();
}

void Console::TakeInput(bool wait) {
  // ReadInput appends, so the events of the last read must go first.
  incoming_.clear();
  device_.ReadInput(incoming_, wait);
  for (const InputEvent& event : incoming_) {
    switch (event.kind) {
      case InputEvent::Kind::kBreak:
        // This throws, so control does not run on into the next case, and later events of the same
        // read are dropped.
        EndByBreak();
      case InputEvent::Kind::kExtended:
        keyCodes_.push_back(0);
        keyCodes_.push_back(event.code);
        break;
      case InputEvent::Kind::kCharacter:
        keyCodes_.push_back(event.code);
        break;
    }
  }
}

void Console::CheckBreak() {
  if (device_.BreakRequested()) EndByBreak();
}

void Console::EndByBreak() {
  keyCodes_.clear();
  // Put is used rather than WriteText or EndLine because those check for the break again, and
  // would come back here without end while the device still reports it.
  for (const std::uint8_t c : {std::uint8_t{'^'}, std::uint8_t{'C'}, text::kCarriageReturn, text::kLineFeed}) Put(c);
  Present();
  throw BreakExit{};
}

void Console::StartTone(int hz) {
  CheckBreak();
  if (hz > kLowestTone) device_.StartTone(hz);
}

void Console::Pause(int milliseconds) {
  CheckBreak();
  // The frame is shown even when the time is zero or negative and no sleep follows.
  Present();
  if (milliseconds > 0) device_.Sleep(milliseconds);
}

void Console::StopTone() { device_.StopTone(); }

void Console::Present() { device_.Present(screen_, windowLeft_ + cursorX_ - 1, windowTop_ + cursorY_ - 1); }

}  // namespace console
