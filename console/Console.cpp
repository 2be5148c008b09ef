/*
 * Turns text into screen cells and device input into key codes. Characters written go through Put,
 * which changes only the screen buffer, the cursor or the bell; a frame reaches the device through
 * Present, when GetKey runs out of keys, at a pause, on a break or when a caller asks. The cursor
 * is kept relative to the window, so SetWindow must come before MoveCursor. A break leaves as a
 * BreakExit from whichever call notices it.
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
  // A start position with either coordinate off the screen is dropped whole, leaving (1, 1), so
  // the attribute is read from a real cell.
  if (cursorX >= 1 && cursorX <= kScreenWidth && cursorY >= 1 && cursorY <= kScreenHeight) {
    cursorX_ = cursorX;
    cursorY_ = cursorY;
  }
  textAttribute_ = static_cast<std::uint8_t>(screen_.Attribute(cursorX_, cursorY_) & ~kBlinkBit);
}

void Console::SetWindow(int x1, int y1, int x2, int y2) {
  // A refused window changes nothing: the old window and its cursor stay.
  if (x1 < 1 || x1 > x2 || x2 > kScreenWidth || y1 < 1 || y1 > y2 || y2 > kScreenHeight) return;
  windowLeft_ = x1;
  windowTop_ = y1;
  windowRight_ = x2;
  windowBottom_ = y2;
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
  // Colours 16 and up blink: on attribute 0x17, colour 20 gives 0x94, which is text 4, the old
  // background 1 and the blink bit.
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
  // The wrap happens at once, so filling the window's bottom right cell already scrolls it.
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
  // Going from the top down, each row is copied before it is overwritten; a window of one row is
  // only blanked.
  for (int y = windowTop_; y < windowBottom_; ++y) {
    std::memmove(screen_.CellPointer(windowLeft_, y), screen_.CellPointer(windowLeft_, y + 1), rowBytes);
  }
  for (int x = windowLeft_; x <= windowRight_; ++x) screen_.SetCell(x, windowBottom_, ' ', textAttribute_);
}

std::uint8_t Console::GetKey() {
  CheckBreak();
  // The second code of an extended key is not in the buffer: it comes at once.
  if (pendingScanCode_) {
    const std::uint8_t scanCode = *pendingScanCode_;
    pendingScanCode_.reset();
    return scanCode;
  }
  // Keys already waiting are taken without drawing a frame; only an empty buffer makes the console
  // present and block.
  TakeInput(false);
  while (keyboardBuffer_.empty()) {
    Present();
    TakeInput(true);
  }
  const InputEvent key = keyboardBuffer_.front();
  keyboardBuffer_.pop_front();
  if (key.kind == InputEvent::Kind::kExtended) {
    pendingScanCode_ = key.code;
    return 0;
  }
  return key.code;
}

bool Console::KeyPressed() {
  CheckBreak();
  if (pendingScanCode_) return true;
  TakeInput(false);
  return !keyboardBuffer_.empty();
}

void Console::TakeInput(bool wait) {
  incoming_.clear();
  device_.ReadInput(incoming_, wait);
  // A program that waits takes the first key the moment it comes, so that
  // key needs no room: 15 more still fit behind it.
  const std::size_t room = kKeyboardBufferKeys + (wait ? 1 : 0);
  bool lost = false;
  for (const InputEvent& event : incoming_) {
    // Tested before the room, so a full buffer cannot swallow a break.
    if (event.kind == InputEvent::Kind::kBreak) EndByBreak();
    if (keyboardBuffer_.size() < room) {
      keyboardBuffer_.push_back(event);
    } else {
      lost = true;
    }
  }
  // The PC beeps for each key it loses; keys that arrive together, as a
  // paste's do, would give a burst of bells at once, so they get one.
  if (lost) device_.Bell();
}

void Console::CheckBreak() {
  if (device_.BreakRequested()) EndByBreak();
}

void Console::EndByBreak() {
  keyboardBuffer_.clear();
  pendingScanCode_.reset();
  // Put is used because WriteText would check for the break again and come back here without end.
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
  Present();
  if (milliseconds > 0) device_.Sleep(milliseconds);
}

void Console::StopTone() { device_.StopTone(); }

// Makes no break check: ShowingScreen's destructor calls this, even while BreakExit unwinds, and
// must not throw.
void Console::ShowScreen(const ShownScreen& shown) {
  shown_ = shown;
  device_.ShowScreen(shown);
}

void Console::Present() { device_.Present(screen_, windowLeft_ + cursorX_ - 1, windowTop_ + cursorY_ - 1); }

}  // namespace console
