/*
 * Keeps pop-up windows on one console as a stack of records, each holding a rectangle, the cells
 * it covered, and the cursor and text attribute in force before it opened. Opening checks the
 * request, saves that state, draws the frame and narrows the console window to the inside; closing
 * undoes this for the newest window. Save areas come from a budget that grants and releases like a
 * stack, so windows must close in reverse order of opening.
 */
#include "windows/WindowStack.h"

#include <cstring>

namespace windows {

namespace {
// Double-line box characters of code page 437.
constexpr std::uint8_t kTopLeft = 201;
constexpr std::uint8_t kHorizontal = 205;
constexpr std::uint8_t kTopRight = 187;
constexpr std::uint8_t kVertical = 186;
constexpr std::uint8_t kBottomLeft = 200;
constexpr std::uint8_t kBottomRight = 188;
}  // namespace

void WindowStack::InitWindows() {
  // The console's cells are the screen buffer on every platform here, so
  // there is no video mode to ask for.
  windowCount_ = 0;
}

// Both corners belong to the window, hence the + 1. Opening and closing both take the size from
// here, so the budget gets back exactly what it granted.
std::size_t WindowStack::SaveAreaSize(const WindowRecord& window) {
  return static_cast<std::size_t>(window.x2 - window.x1 + 1) * static_cast<std::size_t>(window.y2 - window.y1 + 1) *
         console::kBytesPerCell;
}

void WindowStack::OpenWindow(int x1, int y1, int x2, int y2, int textColour, int background, bool framed,
                             int frameColour, int frameBackground, bool& failed) {
  // The screen size is read only while no window is open, since later the console window is just
  // the inside of the top one. Entry 0 lies one cell outside the screen, so the inset by one in
  // CloseWindow yields the full screen: 0 to 81 becomes 1 to 80.
  if (windowCount_ == 0) {
    screenWidth_ = static_cast<std::uint8_t>(console_.WindowRight());
    screenHeight_ = static_cast<std::uint8_t>(console_.WindowBottom());
    entries_[0] = WindowRecord{0, 0, static_cast<std::int16_t>(screenWidth_ + 1),
                               static_cast<std::int16_t>(screenHeight_ + 1)};
  }
  const long long area = static_cast<long long>(x2 - x1 + 1) * (y2 - y1 + 1) * console::kBytesPerCell;
  // The area alone is not enough: two reversed spans multiply to a positive number, which the x2 -
  // x1 and y2 - y1 tests reject. Those tests also leave at least one cell inside a frame.
  const bool accepted = windowCount_ != kMaxWindows && area > 0 &&
                        static_cast<unsigned long long>(area) <= budget_.LargestBlock() &&
                        x1 >= 1 && x1 <= screenWidth_ - 2 && x2 >= 3 && x2 <= screenWidth_ && x2 - x1 > 1 &&
                        y1 >= 1 && y1 <= screenHeight_ - 2 && y2 >= 3 && y2 <= screenHeight_ && y2 - y1 > 1;
  if (!accepted) {
    failed = true;
    ErrorBeep();
    return;
  }

  WindowRecord window;
  window.x1 = static_cast<std::int16_t>(x1);
  window.y1 = static_cast<std::int16_t>(y1);
  window.x2 = static_cast<std::int16_t>(x2);
  window.y2 = static_cast<std::int16_t>(y2);
  // Cannot be null, because the area was checked against the largest block above.
  window.savedCells = budget_.Allocate(SaveAreaSize(window));
  // Cursor, attribute and cells must be taken before the calls below change them.
  window.cursorX = static_cast<std::int16_t>(console_.CursorX());
  window.cursorY = static_cast<std::int16_t>(console_.CursorY());
  window.textAttribute = console_.TextAttribute();
  SaveCells(window);
  failed = false;
  ++windowCount_;
  entries_[static_cast<std::size_t>(windowCount_)] = window;

  // DrawFrame moves the cursor by absolute positions, which needs the full-screen window.
  console_.SetWindow(1, 1, screenWidth_, screenHeight_);
  if (framed) {
    DrawFrame(x1, y1, x2, y2, frameColour, frameBackground);
    console_.SetWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  } else {
    console_.SetWindow(x1, y1, x2, y2);
  }
  console_.SetTextColour(textColour);
  console_.SetBackground(background);
  console_.ClearWindow();
}

void WindowStack::CloseWindow() {
  if (windowCount_ < 1) return;
  const WindowRecord closed = entries_[static_cast<std::size_t>(windowCount_)];
  RestoreCells(closed);
  budget_.Release(SaveAreaSize(closed));
  console_.SetTextAttribute(closed.textAttribute);
  --windowCount_;
  const WindowRecord& below = entries_[static_cast<std::size_t>(windowCount_)];
  console_.SetWindow(below.x1 + 1, below.y1 + 1, below.x2 - 1, below.y2 - 1);
  // The saved position is relative to the window below, so that window has to be set first.
  console_.MoveCursor(closed.cursorX, closed.cursorY);
}

void WindowStack::DrawFrame(int x1, int y1, int x2, int y2, int frameColour, int frameBackground) {
  const std::uint8_t remembered = console_.TextAttribute();
  // Background in the high four bits: colour 14 on background 1 gives 30.
  const auto frameAttribute = static_cast<std::uint8_t>(frameColour + 16 * frameBackground);
  console_.SetTextAttribute(frameAttribute);
  console_.MoveCursor(x1, y1);
  console_.WriteChar(kTopLeft);
  for (int x = x1 + 1; x < x2; ++x) console_.WriteChar(kHorizontal);
  console_.WriteChar(kTopRight);
  for (int y = y1 + 1; y < y2; ++y) {
    console_.MoveCursor(x1, y);
    console_.WriteChar(kVertical);
    console_.MoveCursor(x2, y);
    console_.WriteChar(kVertical);
  }
  console_.MoveCursor(x1, y2);
  console_.WriteChar(kBottomLeft);
  for (int x = x1 + 1; x < x2; ++x) console_.WriteChar(kHorizontal);
  if (x2 == screenWidth_ && y2 == screenHeight_) {
    // Writing the screen's last cell would scroll it: put the corner there directly.
    console_.Screen().SetCell(x2, y2, kBottomRight, frameAttribute);
  } else {
    console_.WriteChar(kBottomRight);
  }
  console_.SetTextAttribute(remembered);
}

void WindowStack::SaveCells(const WindowRecord& window) {
  const std::size_t rowBytes = static_cast<std::size_t>(window.x2 - window.x1 + 1) * console::kBytesPerCell;
  std::uint8_t* target = window.savedCells;
  // Rows are packed without gaps in the save area, while on the screen they lie a full screen row
  // apart, so each is copied separately. RestoreCells relies on the same layout.
  for (int y = window.y1; y <= window.y2; ++y, target += rowBytes) {
    std::memcpy(target, console_.Screen().CellPointer(window.x1, y), rowBytes);
  }
}

void WindowStack::RestoreCells(const WindowRecord& window) {
  const std::size_t rowBytes = static_cast<std::size_t>(window.x2 - window.x1 + 1) * console::kBytesPerCell;
  const std::uint8_t* source = window.savedCells;
  for (int y = window.y1; y <= window.y2; ++y, source += rowBytes) {
    std::memcpy(console_.Screen().CellPointer(window.x1, y), source, rowBytes);
  }
}

void WindowStack::ErrorBeep() {
  console_.StartTone(200);
  console_.Pause(100);
  console_.StartTone(350);
  console_.Pause(100);
  console_.StartTone(100);
  console_.Pause(100);
  console_.StopTone();
}

}  // namespace windows
