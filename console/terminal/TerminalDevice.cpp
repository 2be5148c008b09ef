#include "console/terminal/TerminalDevice.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/WriteAll.h"
#include "console/terminal/TerminalCapabilities.h"
#include "console/terminal/TerminalSignals.h"

namespace console {

namespace {

// How long the rest of a key's sequence may take after its ESC; a lone Esc
// is reported once this has passed without more bytes.
constexpr int kEscapeTimeoutMs = 20;
// The PC speaker's timer runs at this rate; a tone's divisor is rate / hz.
constexpr long kSpeakerTimerHz = 1193180;

termios RawModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // The terminal driver still turns the break, quit and suspend keys into
  // signals, so a break is noticed even while we draw. NOFLSH keeps it from
  // throwing away output we already sent; we empty the input ourselves.
  raw.c_lflag |= ISIG | NOFLSH;
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool IsLinuxConsole() {
  int keyboardType = 0;
  return ioctl(STDOUT_FILENO, KDGKBTYPE, &keyboardType) == 0;
}

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::Open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    error = "cannot read the terminal's modes";
    return nullptr;
  }
  std::unique_ptr<TerminalDevice> device(new TerminalDevice(saved, DetectColourDepth(), IsLinuxConsole()));
  device->EnterOurModes();
  return device;
}

TerminalDevice::TerminalDevice(const termios& saved, ColourDepth depth, bool linuxConsole)
    : saved_(saved), renderer_(depth), linuxConsole_(linuxConsole) {
  // The alternate screen, autowrap off, the cursor shown; an underline
  // cursor as on the PC where the terminal knows cursor shapes.
  enterSequence_ = "\x1b[?1049h\x1b[?7l\x1b[?25h";
  restoreSequence_ = "\x1b[0m\x1b[?7h\x1b[?25h";
  if (!linuxConsole_) {
    enterSequence_ += "\x1b[3 q";
    restoreSequence_ += "\x1b[0 q";
  }
  restoreSequence_ += "\x1b[?1049l";
  terminal_signals::InstallHandlers();
  terminal_signals::Arm(STDOUT_FILENO, saved_, restoreSequence_);
}

TerminalDevice::~TerminalDevice() { Finish(false); }

void TerminalDevice::EnterOurModes() {
  const termios raw = RawModes(saved_);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  WriteAll(enterSequence_);
  terminal_signals::SetActive(true);
  ours_ = true;
  renderer_.Invalidate();
  columns_ = rows_ = 0;
  CheckSize(false);
}

void TerminalDevice::Release() {
  StopTone();
  terminal_signals::RestoreNow();
  ours_ = false;
  terminal_signals::HandOverKeys();
}

void TerminalDevice::Reacquire() {
  terminal_signals::InstallHandlers();
  // Whatever the break, suspend or resize keys did meanwhile was the other
  // program's business; what it typed ahead was its own too.
  terminal_signals::TakeBreak();
  terminal_signals::TakeSuspend();
  terminal_signals::TakeContinue();
  terminal_signals::TakeResize();
  terminal_signals::DrainWake();
  tcflush(STDIN_FILENO, TCIFLUSH);
  std::vector<InputEvent> discarded;
  decoder_.Flush(discarded);
  // Undo modes a program may leave behind: mouse reports, bracketed paste.
  WriteAll("\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1006l\x1b[?2004l");
  EnterOurModes();
}

void TerminalDevice::Finish(bool afterBreak) {
  if (!ours_) return;
  StopTone();
  terminal_signals::RestoreNow();
  ours_ = false;
  if (afterBreak) {
    tcflush(STDIN_FILENO, TCIFLUSH);
    WriteAll("^C\r\n");
  }
}

void TerminalDevice::CheckSize(bool repaint) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    size.ws_col = kScreenWidth;  // a terminal that does not tell: assume it fits
    size.ws_row = kScreenHeight;
  }
  if (size.ws_col == columns_ && size.ws_row == rows_) return;
  columns_ = size.ws_col;
  rows_ = size.ws_row;
  renderer_.Invalidate();
  tooSmall_ = columns_ < kScreenWidth || rows_ < kScreenHeight;
  if (tooSmall_) {
    ShowSizeNotice();
  } else if (repaint && havePresented_) {
    Repaint();
  }
}

void TerminalDevice::ShowSizeNotice() {
  std::string notice = "\x1b[0m\x1b[H\x1b[2J";
  notice += "Screen too small.\r\nNeeds 80 x 25,\r\nnow " + std::to_string(columns_) + " x " +
            std::to_string(rows_) + ".\r\nPlease enlarge it.";
  WriteAll(notice);
}

void TerminalDevice::Repaint() {
  renderer_.Invalidate();
  if (!havePresented_) return;
  Present(lastScreen_, lastCursorX_, lastCursorY_);
}

void TerminalDevice::Present(const ScreenBuffer& screen, int cursorX, int cursorY) {
  if (&screen != &lastScreen_) lastScreen_ = screen;
  lastCursorX_ = cursorX;
  lastCursorY_ = cursorY;
  havePresented_ = true;
  if (!ours_ || tooSmall_) return;
  output_.clear();
  renderer_.Render(screen, cursorX, cursorY, output_);
  WriteAll(output_);
}

void TerminalDevice::Suspend() {
  terminal_signals::RestoreNow();
  ours_ = false;
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until the shell continues us
  terminal_signals::InstallHandlers();
  terminal_signals::TakeContinue();
  EnterOurModes();
  Repaint();
}

bool TerminalDevice::BreakRequested() { return terminal_signals::PeekBreak(); }

bool TerminalDevice::ReadAvailableBytes(std::vector<InputEvent>& events) {
  bool any = false;
  char buffer[4096];
  pollfd input{STDIN_FILENO, POLLIN, 0};
  while (poll(&input, 1, 0) > 0) {
    if ((input.revents & POLLIN) == 0) {
      // The terminal has gone (its window closed): end as on a hangup.
      if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) raise(SIGHUP);
      return any;
    }
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      raise(SIGHUP);
      return any;
    }
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), events);
    any = true;
  }
  return any;
}

void TerminalDevice::ReadInput(std::vector<InputEvent>& events, bool wait) {
  for (;;) {
    if (terminal_signals::TakeBreak()) {
      tcflush(STDIN_FILENO, TCIFLUSH);
      events.push_back(InputEvent::Break());
      return;
    }
    if (terminal_signals::TakeSuspend()) Suspend();
    if (terminal_signals::TakeContinue()) Repaint();
    if (terminal_signals::TakeResize()) CheckSize(true);

    if (ReadAvailableBytes(events) && decoder_.HasPending()) pendingSince_ = Clock::now();
    // An unfinished sequence that has waited long enough is what it is: a
    // lone Esc, say. Checked here too, for programs that poll for keys.
    const int waited = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pendingSince_).count());
    if (decoder_.HasPending() && waited >= kEscapeTimeoutMs) decoder_.Flush(events);
    if (!events.empty() || !wait) return;

    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::WakeDescriptor(), POLLIN, 0}};
    const int timeout = decoder_.HasPending() ? kEscapeTimeoutMs - waited : -1;
    const int ready = poll(waits, 2, timeout);
    if (ready > 0 && (waits[1].revents & POLLIN) != 0) terminal_signals::DrainWake();
  }
}

void TerminalDevice::Bell() { WriteAll("\a"); }

void TerminalDevice::StartTone(int hz) {
  if (linuxConsole_) {
    ioctl(STDOUT_FILENO, KIOCSOUND, static_cast<int>(kSpeakerTimerHz / hz));
  } else if (!toneSounding_) {
    Bell();  // one bell for a run of tones: terminals cannot play pitches
  }
  toneSounding_ = true;
}

void TerminalDevice::StopTone() {
  if (linuxConsole_ && toneSounding_) ioctl(STDOUT_FILENO, KIOCSOUND, 0);
  toneSounding_ = false;
}

void TerminalDevice::Sleep(int milliseconds) {
  timespec remaining{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

void TerminalDevice::WriteAll(std::string_view bytes) { console::WriteAll(STDOUT_FILENO, bytes); }

}  // namespace console
