#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <termios.h>

#include "console/ConsoleDevice.h"
#include "console/terminal/KeyDecoder.h"
#include "console/terminal/Renderer.h"

namespace console {

// The console on a real terminal: standard input and output in raw mode on
// the alternate screen, autowrap off, keys decoded, frames rendered as the
// difference to what the terminal shows, and the terminal restored on every
// way out.
class TerminalDevice : public ConsoleDevice {
 public:
  // Takes over the terminal; nullptr and `error` when standard input or
  // output is not a terminal.
  static std::unique_ptr<TerminalDevice> Open(std::string& error);
  ~TerminalDevice() override;

  void Present(const ScreenBuffer& screen, int cursorX, int cursorY) override;
  void ReadInput(std::vector<InputEvent>& events, bool wait) override;
  bool BreakRequested() override;
  void Bell() override;
  void StartTone(int hz) override;
  void StopTone() override;
  void Sleep(int milliseconds) override;

  // Gives the terminal back exactly as at exit, for another program that
  // takes it over; the break key is that program's until Reacquire.
  void Release();
  // Takes the terminal again in our own modes, whatever the other program
  // left, and makes the next frame a full repaint.
  void Reacquire();
  // Restores the terminal for good; after the break key, "^C" and a line end
  // are shown on the normal screen as the shell's own programs do.
  void Finish(bool afterBreak);

  ColourDepth Depth() const { return renderer_.Depth(); }

 private:
  TerminalDevice(const termios& saved, ColourDepth depth, bool linuxConsole);
  void EnterOurModes();
  // Reads the terminal's size; shows the size notice when it is too small.
  void CheckSize(bool repaint);
  void ShowSizeNotice();
  void Suspend();
  void Repaint();
  // Decodes whatever bytes are ready; true when there were any.
  bool ReadAvailableBytes(std::vector<InputEvent>& events);
  void WriteAll(std::string_view bytes);

  termios saved_;
  Renderer renderer_;
  KeyDecoder decoder_;
  using Clock = std::chrono::steady_clock;
  Clock::time_point pendingSince_;  // when the decoder's unfinished sequence began
  bool linuxConsole_;
  bool toneSounding_ = false;
  bool ours_ = false;      // our modes are set
  bool tooSmall_ = false;  // the size notice is showing instead of the screen
  int columns_ = 0;
  int rows_ = 0;
  ScreenBuffer lastScreen_;  // the last frame presented, for repaints
  int lastCursorX_ = 1;
  int lastCursorY_ = 1;
  bool havePresented_ = false;
  std::string enterSequence_;
  std::string restoreSequence_;
  std::string output_;  // reused for each frame
};

}  // namespace console
