#pragma once

#include <array>
#include <cstdint>

#include "console/Console.h"
#include "windows/SaveAreaBudget.h"

namespace windows {

inline constexpr int kMaxWindows = 10;

// The stack of framed pop-up windows: opening one saves the cells under its
// rectangle, draws its frame and makes its inside the console window;
// closing it puts back exactly what was under it, with the console window,
// text attribute and cursor of before.
class WindowStack {
 public:
  explicit WindowStack(console::Console& console, std::size_t budget = kSaveAreaBudget)
      : console_(console), budget_(budget) {}

  void InitWindows();
  // Corners are absolute screen positions, frame included. A refused window
  // sets `failed`, sounds three tones and changes nothing else.
  void OpenWindow(int x1, int y1, int x2, int y2, int textColour, int background, bool framed,
                  int frameColour, int frameBackground, bool& failed);
  void CloseWindow();

  int WindowCount() const { return windowCount_; }
  std::size_t LargestFreeBlock() const { return budget_.LargestBlock(); }

 private:
  struct WindowRecord {
    std::int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // rectangle, frame included
    std::uint8_t* savedCells = nullptr;          // the window's save area
    std::int16_t cursorX = 0, cursorY = 0;       // relative to the console window then
    std::uint8_t textAttribute = 0;
  };

  static std::size_t SaveAreaSize(const WindowRecord& window);
  void DrawFrame(int x1, int y1, int x2, int y2, int frameColour, int frameBackground);
  void SaveCells(const WindowRecord& window);
  void RestoreCells(const WindowRecord& window);
  void ErrorBeep();

  console::Console& console_;
  SaveAreaBudget budget_;
  int windowCount_ = 0;
  std::uint8_t screenWidth_ = console::kScreenWidth;
  std::uint8_t screenHeight_ = console::kScreenHeight;
  // Entry 0 stands for the whole screen; 1 to windowCount_ are open windows.
  std::array<WindowRecord, kMaxWindows + 1> entries_{};
};

}  // namespace windows
