#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

struct Colour {
  bool isDefault = false;
  int index = -1;  // palette index when the program chose one, else -1
  int red = 0, green = 0, blue = 0;
  bool operator==(const Colour&) const = default;
};

struct Cell {
  std::string text;  // the cell's character as UTF-8
  Colour foreground, background;
  bool bold = false, blink = false, reverse = false;
};

// A program running in a pseudo-terminal whose output is read by libvterm,
// a real terminal emulator: what the user would see, cell by cell.
class PtyTerminal {
 public:
  struct Options {
    std::vector<std::string> command;  // program path and arguments
    std::string directory;             // where it starts; empty: here
    std::map<std::string, std::string> environment = {
        {"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"LC_ALL", "C.UTF-8"}};
    int columns = 80;
    int rows = 25;
    // The line's speed in bits a second, as `stty` sets it; 0 leaves the
    // pseudo-terminal's own.
    int lineSpeed = 0;
    // Reads the output no faster than a line of this many bits a second
    // drains, ten bits a byte, as a serial line would; 0: as it comes.
    int drainBitsPerSecond = 0;
    // What becomes of the terminal's answers to the program's questions
    // (where the cursor is, what the terminal is): sent back as a
    // terminal sends them, held until SendHeldAnswers, or never sent, as
    // by a terminal that answers nothing.
    enum class Answers { kSent, kHeld, kNone };
    Answers answers = Answers::kSent;
  };

  explicit PtyTerminal(const Options& options);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Sends bytes as the terminal sends typed keys.
  void Send(std::string_view bytes);
  // Sends the answers held so far, and from now on each as it comes.
  void SendHeldAnswers();
  // Reads output until `done` holds; false when `timeoutMs` passed first.
  bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);
  bool WaitForText(int row, std::string_view text, int timeoutMs = 10000);
  // Reads output only until `done` first holds, without waiting for more:
  // for timing the moment a frame is complete.
  bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);
  // Reads whatever output comes within `quietMs` of silence.
  void Settle(int quietMs = 100);
  // Waits for the program's end: its exit code, or 128 + signal.
  std::optional<int> WaitForExit(int timeoutMs = 10000);
  // The same while the terminal takes none of the program's output.
  std::optional<int> WaitForExitUnread(int timeoutMs = 10000);

  // The screen as libvterm shows it; rows and columns count from 1.
  Cell CellAt(int column, int row) const;
  std::string RowText(int row) const;  // UTF-8, trailing blanks kept
  int CursorColumn() const;
  int CursorRow() const;

  void Resize(int columns, int rows);
  // Sets the line's speed, as `stty` does (see Options::lineSpeed).
  void SetLineSpeed(int bitsPerSecond);
  // Stops the terminal taking the program's output, as a terminal's
  // flow control does (XOFF); and lets it go on.
  void StopOutput(bool stopped);
  // Fills the queue of output to the terminal, as a terminal that has
  // stopped reading (a stalled link) leaves it once the program has written
  // enough: the program's next write finds no room. Returns the bytes
  // queued; the terminal reads them, letters, when it reads again.
  std::size_t FillOutputQueue();
  // Closes the terminal as a window that is closed does: the program's
  // reads end and its writes fail.
  void HangUp();
  // The terminal's modes, as `stty -g` would report them.
  termios Modes() const;
  std::string ModesText() const;
  pid_t Pid() const { return pid_; }
  // Every byte the program wrote, and how many so far.
  const std::string& Output() const { return output_; }
  // What the terminal sends while `act` works on it (the answer to a query
  // fed in as if the program wrote it, the bytes of a key), kept from the
  // program.
  std::string Capture(const std::function<void(VTerm*)>& act);

 private:
  static void ForwardOutput(const char* bytes, std::size_t length, void* user);
  bool ReadOnce(int timeoutMs);

  int master_ = -1;
  Options::Answers answers_ = Options::Answers::kSent;
  std::string heldAnswers_;
  int drainBitsPerSecond_ = 0;
  std::chrono::steady_clock::time_point drainedAt_;  // when what was read so far has left the line
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  bool hungUp_ = false;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  std::string* captured_ = nullptr;  // while Capture runs: where the terminal's bytes go
};

// Modes of a fresh terminal, as the tests start it.
std::string ModesToText(const termios& modes);

}  // namespace e2e
