// A small program on the terminal console for the end-to-end tests: it shows
// every glyph and colour, then echoes the key codes it reads until 'q'.

#include "console/terminal/RunOnTerminal.h"

namespace {

void DrawDemo(console::Console& console) {
  console.SetBackground(0);
  console.SetTextColour(7);
  console.ClearWindow();
  console.SetBackground(1);
  console.SetTextColour(14);
  console.WriteText("CONSOLE DEMO");
  // Every code page 437 character, straight into the cells as the window
  // stack writes them, so that the control codes show as glyphs too.
  for (int code = 0; code < 256; ++code) {
    console.Screen().SetCell(1 + code % 32, 3 + code / 32, static_cast<std::uint8_t>(code), 0x07);
  }
  for (int colour = 0; colour < 16; ++colour) {
    console.Screen().SetCell(1 + colour, 14, static_cast<std::uint8_t>('A' + colour), static_cast<std::uint8_t>(colour));
  }
  for (int background = 0; background < 8; ++background) {
    console.Screen().SetCell(1 + background, 15, ' ', static_cast<std::uint8_t>(background << 4));
  }
  console.Screen().SetCell(20, 14, 'B', 0x8E);  // blinking yellow
  console.SetBackground(0);
  console.SetTextColour(15);
  console.MoveCursor(1, 12);
  console.WriteText("Keys:");
}

}  // namespace

int main() {
  return console::RunOnTerminal("console_demo", [](console::Console& console, console::TerminalDevice&) {
    DrawDemo(console);
    console.SetWindow(7, 12, 80, 12);
    for (;;) {
      const std::uint8_t key = console.GetKey();
      if (key == 'q') return;
      if (key == 'b') {
        console.StartTone(200);
        console.Pause(100);
        console.StopTone();
      }
      if (console.CursorX() > 70) console.ClearWindow();
      console.WriteNumber(key);
      console.WriteChar(' ');
    }
  });
}
