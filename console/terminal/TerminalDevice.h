#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <termios.h>
#include <vector>

#include "console/ConsoleDevice.h"
#include "console/terminal/FramePieces.h"
#include "console/terminal/KeyDecoder.h"
#include "console/terminal/Renderer.h"
#include "console/terminal/TerminalCapabilities.h"
#include "console/terminal/TerminalModes.h"
#include "console/terminal/TerminalProbe.h"

namespace console {

// The console on a real terminal: standard input in raw mode, the screen
// drawn on the alternate screen with autowrap off, in the character set of
// the reader's locale; keys decoded, the break, suspend and quit keys read
// as bytes and acted on here (no signal reaches the programs that started
// us); frames rendered as the difference to what the terminal shows, with
// the forms every terminal of the VT100's kind has until the terminal has
// shown more (TerminalProbe.h; POETRY_BASELINE=1 keeps to those), and
// the terminal restored on every way out. It owns the terminal for the
// whole run, so there is one of it: it can be neither copied nor moved.
class TerminalDevice final : public ConsoleDevice {
 public:
  // Takes over the terminal; nullptr and a one-line `error` when standard
  // input or output is not a terminal, or the terminal cannot show the
  // screen. The terminal is left untouched then.
  static std::unique_ptr<TerminalDevice> Open(std::string& error);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;
  TerminalDevice(TerminalDevice&&) = delete;
  TerminalDevice& operator=(TerminalDevice&&) = delete;

  void Present(const ScreenBuffer& screen, int cursorX, int cursorY) override;
  void ReadInput(std::vector<InputEvent>& events, bool wait) override;
  bool BreakRequested() override;
  void Bell() override;
  void StartTone(int hz) override;
  void StopTone() override;
  void Sleep(int milliseconds) override;

  // Lending the terminal to a program we start (see ProgramHandOver.h).
  // Gives the terminal back exactly as at exit, for another program that
  // takes it over; the break key is that program's until Reacquire.
  void Release();
  // While the terminal is lent: gives the reader their own modes back,
  // whatever the program left, and ends us as `signal` does.
  [[noreturn]] void EndWhileLent(int signal);
  // Takes the terminal again in our own modes, whatever the other program
  // left, and makes the next frame a full repaint. `programEndedByBreak`:
  // the program, one of the disk's, ended by the break key, and the "^C"
  // line it left on the reader's normal screen is taken away.
  void Reacquire(bool programEndedByBreak);
  // Restores the terminal for good; after the break key, "^C" and a line end
  // are shown on the normal screen as the shell's own programs do.
  void Finish(bool afterBreak);

 private:
  TerminalDevice(const termios& saved, const TerminalCapabilities& capabilities, bool linuxConsole,
                 TerminalFamily family, int outputFd);
  void BuildSequences();
  // Asks the terminal what it has, on our own screen, unless the reader
  // keeps to the baseline; the answers come in as input.
  void StartProbe();
  // Hands the answers the decoder kept to the probe; ends it once all are
  // in or its time is up.
  void TakeProbeAnswers();
  // Takes what the answers proved: the forms for the next frame (drawn
  // whole), the resets the terminal reads.
  void EndProbe();
  // Takes the answers that come until `until` or the probe's end.
  void AwaitProbe(std::chrono::steady_clock::time_point until);
  // Before the terminal leaves us: waits, within the probe's time, for the
  // answers still to come, so that none reaches another program.
  void SettleProbe();
  // `first` is written before our modes, on the reader's own screen.
  void EnterOurModes(std::string_view first);
  // Turns the speaker off; not virtual, so that the destructor can use it.
  void SilenceSpeaker();
  // Restores the terminal for a while, leaving its size as it is.
  void GiveBack();
  // Reads the terminal's size; shows the size notice when it is too small.
  void CheckSize(bool repaint);
  void ShowSizeNotice();
  void Suspend();
  void Repaint();
  // Reads and decodes whatever bytes are ready: keys into readAhead_, the
  // break and suspend keys into their flags; the quit key ends us here.
  // `ready`: a wait has just found bytes to read, so there is no need to look.
  void TakeInputBytes(bool ready = false);
  // Writes to the terminal; false when the bytes did not all go out: the
  // terminal took nothing for too long, or a break came while it took
  // nothing (its keys are read meanwhile).
  bool WriteAll(std::string_view bytes);
  // On a slow line: its speed in bits a second; 0 on a fast one, where
  // frames are written whole. Read once a frame (lineSpeed_), since any
  // program may set the line's speed at any time.
  int SlowLineSpeed() const;
  // When the bytes already written will have left a line of `speed`.
  std::chrono::steady_clock::time_point LineFreeAt(int speed);
  // The terminal's contents are unknown: the next frame is drawn whole.
  // Every such news reaches the renderer through here, so that what was
  // sent is forgotten with it.
  void ForgetShown();
  // Whether some of the last frame presented is still to be written.
  bool FrameUnsent() const;
  // Writes what is left of the last frame presented at once, whole.
  void WriteFrame();
  // Writes `output_`; a frame the terminal does not take is dropped.
  void WriteOutput();
  // On a slow line, writes what is left of the frame a piece at a time,
  // each once the line has nearly sent the one before; returns when the
  // line is busy or the frame is out. On a fast line, writes what is left
  // whole.
  void WritePieces();
  // The same on a line known to be slow (lineSpeed_).
  void SendPieces();
  // Waits until `until`, writing pieces of the frame meanwhile.
  void PauseUntil(std::chrono::steady_clock::time_point until);

  termios saved_;
  TerminalCapabilities capabilities_;
  Renderer renderer_;
  KeyDecoder decoder_;
  using Clock = std::chrono::steady_clock;
  Clock::time_point pendingSince_;    // when the decoder's unfinished sequence began
  Clock::time_point lastInputCheck_;  // the last look at the input, for a break while drawing
  int escapeTimeoutMs_;
  bool linuxConsole_;      // the Linux console itself: its speaker is ours
  TerminalFamily family_;  // which resets it reads
  DrawingForms listedForms_;  // what the terminal database claims it has
  ModeForms modeForms_;       // the resets beyond its family's that it has shown it reads
  std::optional<TerminalProbe> probe_;  // while its answers are awaited
  Clock::time_point probeStart_;
  Clock::time_point probeDeadline_;
  bool repaintForForms_ = false;  // the forms changed since the last frame was drawn
  std::vector<TerminalAnswer> answers_;  // reused for each read
  int outputFd_;  // our own descriptor of the terminal, never blocking for good
  std::vector<InputEvent> readAhead_;  // keys decoded but not yet handed out
  bool breakPending_ = false;
  bool breakTaken_ = false;  // the program has the break: it is ending, and no write waits
  bool suspendPending_ = false;
  bool toneSounding_ = false;
  bool ours_ = false;      // our modes are set
  bool tooSmall_ = false;  // the size notice is showing instead of the screen
  int columns_ = 0;
  int rows_ = 0;
  // The size before we asked the terminal to grow, to ask back at the end;
  // 0 if we never asked, -1 once the reader chose a size of their own.
  int originalColumns_ = 0;
  int originalRows_ = 0;
  ScreenBuffer lastScreen_;  // the last frame presented, for repaints
  int lastCursorX_ = 1;
  int lastCursorY_ = 1;
  bool havePresented_ = false;
  std::string leftModesReset_;  // what another program may have left on, reset
  // Some of the last frame presented is still to be written.
  bool frameUnsent_ = false;
  // On a slow line a frame goes out in pieces, and a newer frame takes
  // over from what the terminal shows at that moment, so what is shown
  // never lags behind the keys by more than a piece. Made for the first
  // slow frame: a fast line never needs it.
  std::unique_ptr<FramePieces> pieces_;
  bool newFrame_ = false;  // no piece of the frame presented last has been written
  Clock::time_point lineFreeAt_;  // when what was written will have left
  int lineSpeed_ = 0;  // SlowLineSpeed() as last read: at the frame presented last, or when its pieces went on
  std::optional<bool> pseudoTerminal_;  // whether the terminal tells its line's queue, once known
  std::string enterSequence_;
  std::string restoreSequence_;   // for the end: the old size asked back too
  std::string handOverSequence_;  // for another program or a suspend
  std::string output_;  // reused for each frame
};

}  // namespace console
