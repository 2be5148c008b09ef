/*
 * Runs a program as the child on a new pseudo-terminal and feeds what it writes to libvterm, whose
 * screen is then read cell by cell. There is no reader thread: output moves only while a caller
 * pumps it through ReadOnce, which WaitFor, PumpUntil, Settle and WaitForExit share, so the screen
 * and cursor are as old as the last read. Keys go the other way through Send, and libvterm's
 * answers through ForwardOutput, called while output is being fed in. Once hungUp_ is set nothing
 * more is read; once exitCode_ is set the child has been reaped and its pid must not be used
 * again.
 */
#include "tests/e2e/PtyTerminal.h"

#include <thread>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <algorithm>
#include <utility>
#include <thread>
#include <unistd.h>
#include <vterm.h>

#include "console/Utf8.h"
#include "console/WriteAll.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

int Remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

void PtyTerminal::ForwardOutput(const char* bytes, size_t length, void* user) {
  // libvterm's answers to queries go back to the program, as a terminal's do.
  PtyTerminal& terminal = *static_cast<PtyTerminal*>(user);
  // A capture wins over the answers' mode, so its bytes never reach the program. Under kNone no
  // branch matches and the answer is dropped; master_ is negative after HangUp.
  if (terminal.captured_ != nullptr) {
    terminal.captured_->append(bytes, length);
  } else if (terminal.answers_ == Options::Answers::kHeld) {
    terminal.heldAnswers_.append(bytes, length);
  } else if (terminal.answers_ == Options::Answers::kSent && terminal.master_ >= 0) {
    console::WriteAll(terminal.master_, std::string_view(bytes, length));
  }
}

void PtyTerminal::SendHeldAnswers() {
  answers_ = Options::Answers::kSent;
  Send(heldAnswers_);
  heldAnswers_.clear();
}

// Four flag words in hexadecimal, then each control character in decimal, all joined by colons, so
// that two sets of modes can be compared as text.
std::string ModesToText(const termios& modes) {
  char text[256];
  std::snprintf(text, sizeof text, "%x:%x:%x:%x", modes.c_iflag, modes.c_oflag, modes.c_cflag, modes.c_lflag);
  std::string result = text;
  for (const cc_t c : modes.c_cc) {
    result += ':';
    result += std::to_string(c);
  }
  return result;
}

PtyTerminal::PtyTerminal(const Options& options) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  // The child leaves this branch only by execv or _exit; a plain exit would run the test process's
  // exit handlers and flush its copied buffers a second time. A failed chdir shows as exit code
  // 126, a failed execv as 127.
  if (pid_ == 0) {
    // The program starts with every signal at its default and none blocked,
    // whatever this process had: a test harness that ignores SIGPIPE or
    // SIGXFSZ would hide what those signals do to it.
    for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    // The sanitizers' settings pass through, so that a sanitized program
    // reports where the test run asks.
    std::map<std::string, std::string> sanitizerOptions;
    // Copied into strings before clearenv, after which getenv's pointers cannot be relied on.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = getenv(name)) sanitizerOptions[name] = value;
    }
    clearenv();
    setenv("PATH", "/usr/bin:/bin", 1);
    for (const auto& [name, value] : sanitizerOptions) setenv(name.c_str(), value.c_str(), 1);
    // Set last, so a test's own values win over PATH and the sanitizers' settings.
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& part : options.command) argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    // execv searches no PATH: the command's first part must be a path.
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Without this, a program started later would inherit the master, and closing it here would no
  // longer hang up the line.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  if (options.lineSpeed > 0) SetLineSpeed(options.lineSpeed);
  drainBitsPerSecond_ = options.drainBitsPerSecond;
  answers_ = options.answers;
  vterm_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, ForwardOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

void PtyTerminal::SetLineSpeed(int bitsPerSecond) {
  // The master's modes are the line's: what the program reads on its side.
  termios modes{};
  tcgetattr(master_, &modes);
  // The standard speed at or above the one asked for (56,000 is no standard: 57,600).
  const std::pair<int, speed_t> speeds[] = {{2400, B2400},   {4800, B4800},   {9600, B9600},  {19200, B19200},
                                            {38400, B38400}, {57600, B57600}, {115200, B115200}};
  // The table ascends, so the first match is the nearest speed upwards: 300 gives 2400. Above
  // 115200 nothing matches and this value stays.
  speed_t speed = B115200;
  for (const auto& [standard, code] : speeds) {
    if (standard >= bitsPerSecond) {
      speed = code;
      break;
    }
  }
  cfsetospeed(&modes, speed);
  cfsetispeed(&modes, speed);
  tcsetattr(master_, TCSANOW, &modes);
}

PtyTerminal::~PtyTerminal() {
  // A child already reaped is left alone, since its pid may belong to another process by now.
  // Otherwise it is killed and waited for, so that no zombie remains.
  if (!exitCode_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void PtyTerminal::Send(std::string_view bytes) { console::WriteAll(master_, bytes); }

// True means it is worth calling again; false means silence for `timeoutMs` or the end of the
// line, which callers tell apart by hungUp_.
bool PtyTerminal::ReadOnce(int timeoutMs) {
  if (hungUp_) return false;
  pollfd ready{master_, POLLIN, 0};
  if (poll(&ready, 1, timeoutMs) <= 0) return false;
  char buffer[65536];
  std::size_t most = sizeof buffer;
  if (drainBitsPerSecond_ > 0) {
    // A slow line: a hundredth of a second's bytes at a time, each after
    // the line has drained those before it.
    std::this_thread::sleep_until(drainedAt_);
    // At 9600 bits a second this is 9600 / 10 / 100 = 9 bytes; very low speeds would give 0, hence
    // the minimum of 1.
    most = static_cast<std::size_t>(std::max(drainBitsPerSecond_ / 10 / 100, 1));
  }
  const ssize_t n = read(master_, buffer, most);
  if (n > 0 && drainBitsPerSecond_ > 0) {
    // Counting from the later of the two times gives an idle line no credit for a burst. Nine
    // bytes at 9600 take 90 * 1000000 / 9600 = 9375 microseconds.
    drainedAt_ = std::max(drainedAt_, Clock::now()) +
                 std::chrono::microseconds(static_cast<long long>(n) * 10 * 1000000 / drainBitsPerSecond_);
  }
  // On Linux the master's read fails with EIO once the program's side is closed everywhere, so an
  // ordinary end arrives here as an error.
  if (n <= 0) {
    if (n < 0 && errno == EINTR) return true;
    hungUp_ = true;  // every program on the terminal has ended
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(n));
  vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
  return true;
}

bool PtyTerminal::WaitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) {
      // A frame may reach us in pieces: let the rest of it arrive first.
      Settle(30);
      // Asked again because the rest of the frame may have undone what held a moment ago; if so,
      // the wait goes on.
      if (done()) return true;
    }
    if (Remaining(deadline) == 0) return false;
    // Waits in slices of at most 50 ms, so `done` is asked again even when no output comes. After
    // a hang-up the screen can change no more, and one last look decides.
    if (!ReadOnce(std::min(Remaining(deadline), 50)) && hungUp_) return done();
  }
}

bool PtyTerminal::WaitForText(int row, std::string_view text, int timeoutMs) {
  return WaitFor([&] { return RowText(row).find(text) != std::string::npos; }, timeoutMs);
}

bool PtyTerminal::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Remaining(deadline) == 0) return false;
    if (!ReadOnce(std::min(Remaining(deadline), 50)) && hungUp_) return done();
  }
  return true;
}

// The quiet time starts afresh after each piece read, so a program that keeps writing keeps this
// going; a hang-up ends it.
void PtyTerminal::Settle(int quietMs) {
  while (ReadOnce(quietMs)) {
  }
}

std::optional<int> PtyTerminal::WaitForExit(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!exitCode_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A program killed by SIGKILL, signal 9, gives 128 + 9 = 137.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (Remaining(deadline) == 0) return std::nullopt;
    // Reading goes on during the wait, because a program blocked on a full output queue could
    // never end.
    ReadOnce(std::min(Remaining(deadline), 20));
    // After a hang-up ReadOnce returns at once; the pause keeps this loop from spinning.
    if (hungUp_) usleep(1000);
  }
  // The program's last words may still be queued when it has been reaped.
  Settle(20);
  return exitCode_;
}

std::optional<int> PtyTerminal::WaitForExitUnread(int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!exitCode_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (Remaining(deadline) == 0) return std::nullopt;
    // Sleeps where WaitForExit reads, so the output stays in the queue and the screen stands
    // still.
    usleep(2000);
  }
  return exitCode_;
}

std::size_t PtyTerminal::FillOutputQueue() {
  // Opened from the program's side, so the filler joins the same queue as its output. O_NONBLOCK
  // makes a full queue fail the write instead of blocking the test.
  const int line = open(ptsname(master_), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (line < 0) return 0;
  // Plain letters, which leave no mode behind once the terminal reads them.
  const std::string filler(4096, 'x');
  std::size_t queued = 0;
  // Ever smaller writes, since a large one finds no room while a smaller
  // one still fits, down to a single byte.
  for (std::size_t size = filler.size(); size > 0; size /= 2) {
    for (;;) {
      const ssize_t n = write(line, filler.data(), size);
      if (n <= 0) break;
      queued += static_cast<std::size_t>(n);
    }
  }
  close(line);
  return queued;
}

Cell PtyTerminal::CellAt(int column, int row) const {
  VTermScreenCell raw{};
  // libvterm counts from 0, row first: column 1, row 1 here is {0, 0} there.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  Cell cell;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) console::AppendUtf8(raw.chars[i], cell.text);
  // A cell never written to reads as a blank, so callers need not tell the two apart.
  if (cell.text.empty()) cell.text.push_back(' ');
  const auto convert = [this](VTermColor colour) {
    Colour result;
    // The default and palette marks must be read before the conversion below, which overwrites
    // them with plain RGB in this copy.
    result.isDefault = VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour);
    if (VTERM_COLOR_IS_INDEXED(&colour)) result.index = colour.indexed.idx;
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    result.red = colour.rgb.red;
    result.green = colour.rgb.green;
    result.blue = colour.rgb.blue;
    return result;
  };
  cell.foreground = convert(raw.fg);
  cell.background = convert(raw.bg);
  cell.bold = raw.attrs.bold != 0;
  cell.blink = raw.attrs.blink != 0;
  cell.reverse = raw.attrs.reverse != 0;
  return cell;
}

std::string PtyTerminal::RowText(int row) const {
  std::string text;
  int columns = 0;
  int rows = 0;
  // The width is asked of libvterm, so it follows Resize. A byte offset in the result equals a
  // column offset only while every cell before it holds one byte.
  vterm_get_size(vterm_, &rows, &columns);
  for (int column = 1; column <= columns; ++column) text += CellAt(column, row).text;
  return text;
}

int PtyTerminal::CursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

int PtyTerminal::CursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

void PtyTerminal::Resize(int columns, int rows) {
  // The emulator changes first, so that what the program redraws on the SIGWINCH raised by the
  // ioctl lands on a screen of the new size.
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::StopOutput(bool stopped) {
  const int line = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (line < 0) return;
  tcflow(line, stopped ? TCOOFF : TCOON);
  close(line);
}

void PtyTerminal::HangUp() {
  if (master_ >= 0) close(master_);
  // Keeps the destructor from closing the number again, when another file may have it. The child
  // is not reaped here; WaitForExit still can.
  master_ = -1;
  hungUp_ = true;
}

termios PtyTerminal::Modes() const {
  termios modes{};
  tcgetattr(master_, &modes);
  return modes;
}

std::string PtyTerminal::ModesText() const { return ModesToText(Modes()); }

std::string PtyTerminal::Capture(const std::function<void(VTerm*)>& act) {
  std::string bytes;
  captured_ = &bytes;
  act(vterm_);
  // `bytes` is about to go out of scope, and later answers must take their usual way again.
  captured_ = nullptr;
  return bytes;
}

}  // namespace e2e
