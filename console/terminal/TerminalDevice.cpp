#include "console/terminal/TerminalDevice.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "console/terminal/TerminalModes.h"
#include "console/terminal/TerminalSignals.h"

namespace console {

namespace {

// How long the rest of a key's sequence may take after its ESC; a lone Esc
// is reported once this has passed without more bytes. ESCDELAY (in
// milliseconds, as curses programs read it) changes it within sane bounds.
constexpr int kEscapeTimeoutMs = 20;
constexpr int kShortestEscapeTimeoutMs = 1;
constexpr int kLongestEscapeTimeoutMs = 1000;
// A frame the terminal takes nothing of for this long is dropped; the next
// one is drawn whole.
constexpr int kWriteTimeoutMs = 2000;
// Below this line speed (bits a second) a frame takes longer to send than
// a key to type, and frames go out in pieces; at the usual speed of a
// pseudo-terminal and above, whole.
constexpr int kPacedBelowBitsPerSecond = 38400;
// A piece of a frame is what the line carries in this long: a newer frame
// waits no longer for the line.
constexpr auto kPieceTime = std::chrono::milliseconds(50);
// The next piece is written this long before the line has sent the last,
// so that the line never idles between them.
constexpr auto kPieceLead = std::chrono::milliseconds(10);
// The most keys held while the terminal takes no output: a storm of input
// then costs no memory, and a break is still seen.
constexpr std::size_t kMostKeysHeldWhileBlocked = 4096;
// How often a drawing program looks at its input for the break key.
constexpr auto kInputCheckInterval = std::chrono::milliseconds(2);
// How many reads of the input one look at it makes at most.
constexpr int kReadsPerTake = 4;
// The PC speaker's timer runs at this rate; a tone's divisor is rate / hz.
constexpr long kSpeakerTimerHz = 1193180;
// Up a row, to its start, and that row blanked.
constexpr std::string_view kEraseLineAbove = "\x1b[A\r\x1b[K";
// How long the terminal has to answer the probe, once a slow line has
// carried the questions; a terminal that answers nothing in this time keeps
// the baseline, and so does one that answers later.
constexpr auto kProbeTimeout = std::chrono::milliseconds(200);
// How long the first frame waits for the answers on a fast line: a
// terminal on this machine or near it answers well within it, and saves
// the frame drawn twice; a reader sees no wait.
constexpr auto kFirstFrameWait = std::chrono::milliseconds(20);
// How long the rest of an answer may take once it has begun: a terminal
// writes an answer whole, but a line may cut it.
constexpr int kAnswerTimeoutMs = 200;

termios RawModes(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // The break, suspend and quit keys arrive as bytes and are ours to act
  // on: the terminal sends no signal to the programs that started us.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN | ISIG);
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

int EscapeTimeout() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return kEscapeTimeoutMs;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (*end != '\0' || errno != 0) return kEscapeTimeoutMs;
  return static_cast<int>(std::clamp<long>(value, kShortestEscapeTimeoutMs, kLongestEscapeTimeoutMs));
}

// A descriptor of our own for the terminal, so that it can be non-blocking
// without changing the descriptor we share with the shell.
int OpenOutput() {
  char name[256];
  if (ttyname_r(STDOUT_FILENO, name, sizeof name) == 0) {
    const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) return fd;
  }
  return STDOUT_FILENO;
}

// A byte the reader's terminal settings give a job (the break key, say);
// 0 when that job has no key.
unsigned char ControlKey(const termios& saved, int index) {
  const cc_t key = saved.c_cc[index];
  return key == _POSIX_VDISABLE ? 0 : static_cast<unsigned char>(key);
}

int MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

int MillisecondsUntil(std::chrono::steady_clock::time_point end) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

// POETRY_BASELINE=1: the reader keeps to the forms every terminal of the
// VT100's kind has, and the terminal is asked nothing.
bool BaselineForced() {
  const char* value = std::getenv("POETRY_BASELINE");
  return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

// Only the flags, since the glyphs and line-drawing strings never change.
bool SameFlags(const DrawingForms& a, const DrawingForms& b) {
  return a.erasesInBackground == b.erasesInBackground && a.canEraseToRowEnd == b.canEraseToRowEnd &&
         a.canEraseBelow == b.canEraseBelow && a.canEraseCharacters == b.canEraseCharacters &&
         a.canRepeat == b.canRepeat && a.canRepeatMultibyte == b.canRepeatMultibyte &&
         a.canMoveToColumn == b.canMoveToColumn && a.canMoveToRow == b.canMoveToRow;
}

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::Open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  // The locale's character set decides what we may write and how typed
  // characters come in.
  std::setlocale(LC_CTYPE, "");
  const auto capabilities = ReadTerminalCapabilities(error);
  if (!capabilities) return nullptr;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    error = "cannot read the terminal's modes";
    return nullptr;
  }
  const bool linuxConsole = IsLinuxConsole();
  const char* term = std::getenv("TERM");
  const TerminalFamily family = FamilyOf(term == nullptr ? "" : term, linuxConsole, *capabilities);
  std::unique_ptr<TerminalDevice> device(new TerminalDevice(saved, *capabilities, linuxConsole, family, OpenOutput()));
  device->EnterOurModes("");
  device->StartProbe();
  return device;
}

TerminalDevice::TerminalDevice(const termios& saved, const TerminalCapabilities& capabilities, bool linuxConsole,
                               TerminalFamily family, int outputFd)
    : saved_(saved),
      capabilities_(capabilities),
      renderer_(capabilities.depth),
      escapeTimeoutMs_(EscapeTimeout()),
      linuxConsole_(linuxConsole),
      family_(family),
      listedForms_(ListedForms(capabilities, GlyphTable::ForCurrentLocale(capabilities.lineDrawingMap))),
      outputFd_(outputFd) {
  // The first frames are drawn with what every terminal of the VT100's
  // kind has; the probe may show more.
  renderer_.SetForms(BaselineForms(listedForms_));
  if (!LocaleIsUtf8()) decoder_.UseSingleByteCharacterSet(HighBytesOfCurrentLocale());
  BuildSequences();
  terminal_signals::InstallHandlers();
}

TerminalDevice::~TerminalDevice() {
  Finish(false);
  if (outputFd_ != STDOUT_FILENO) close(outputFd_);
}

void TerminalDevice::BuildSequences() {
  const TerminalCapabilities& c = capabilities_;
  leftModesReset_ = ResetLeftModes(c, family_, modeForms_);
  // The alternate screen with nothing left on that a program before us set,
  // autowrap off, the cursor shown, the line-drawing set made available; an
  // underline cursor as on the PC where the terminal knows cursor shapes.
  enterSequence_ = c.enterAlternateScreen;
  enterSequence_ += leftModesReset_;
  enterSequence_ += kResetMargins;
  enterSequence_ += c.lineDrawingOff + c.enableLineDrawing;
  enterSequence_ += Or(c.autowrapOff, "\x1b[?7l") + Or(c.cursorNormal, "\x1b[?25h");
  if (modeForms_.cursorShape) enterSequence_ += kUnderlineCursor;

  // Colours, character sets, autowrap, the cursor and its shape as the
  // terminal's own, and every mode we may have been left with off.
  handOverSequence_ = leftModesReset_ + c.lineDrawingOff;
  // Without an alternate screen, at least leave no picture behind.
  handOverSequence_ += Or(c.exitAlternateScreen, "\x1b[H\x1b[2J");
  restoreSequence_ = handOverSequence_;
  if (originalColumns_ > 0) {
    restoreSequence_ += "\x1b[8;" + std::to_string(originalRows_) + ";" + std::to_string(originalColumns_) + "t";
  }
}

void TerminalDevice::EnterOurModes(std::string_view first) {
  // Our modes first, then the first byte: with the reader's own modes a ^S
  // typed just now would stop our output for good.
  terminal_signals::Arm(outputFd_, saved_, restoreSequence_);
  const termios raw = RawModes(saved_);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  WriteAll(std::string(first) + enterSequence_);
  ours_ = true;
  ForgetShown();
  columns_ = rows_ = 0;
  CheckSize(false);
}

void TerminalDevice::StartProbe() {
  if (BaselineForced()) return;
  TerminalProbe probe(capabilities_, family_, linuxConsole_, LocaleIsUtf8());
  if (probe.Questions().empty()) return;
  WriteAll(probe.Questions());
  probeStart_ = Clock::now();
  probeDeadline_ = probeStart_ + kProbeTimeout;
  if (const int speed = SlowLineSpeed(); speed > 0) {
    // Ten bits a byte on the line: eight, a start and a stop bit.
    const auto bytes = static_cast<long long>(probe.Questions().size());
    probeDeadline_ += std::chrono::microseconds(bytes * 10 * 1000000 / speed);
  }
  probe_ = std::move(probe);
  // The probe drew over the notice; the screen's first frame is drawn whole anyway.
  if (tooSmall_) ShowSizeNotice();
}

void TerminalDevice::TakeProbeAnswers() {
  answers_.clear();
  decoder_.TakeAnswers(answers_);
  if (!probe_) return;
  for (const TerminalAnswer& answer : answers_) probe_->Take(answer);
  if (probe_->Answered() || Clock::now() >= probeDeadline_) EndProbe();
}

void TerminalDevice::EndProbe() {
  const TerminalProbe probe = std::move(*probe_);
  probe_.reset();
  const DrawingForms forms = probe.Forms(listedForms_);
  if (!SameFlags(forms, renderer_.Forms())) {
    renderer_.SetForms(forms);
    ForgetShown();
    repaintForForms_ = true;
  }
  const ModeForms modes = probe.Modes();
  if (modes == modeForms_) return;
  modeForms_ = modes;
  BuildSequences();
  if (!ours_) return;
  // What a program before us may have left of these is reset now.
  std::string resets = ProvenModeResets(modeForms_);
  if (modeForms_.cursorShape) resets += kUnderlineCursor;
  WriteAll(resets);
  terminal_signals::Arm(outputFd_, saved_, restoreSequence_);
}

void TerminalDevice::AwaitProbe(Clock::time_point until) {
  while (probe_) {
    TakeInputBytes();
    if (!probe_) return;
    if (Clock::now() >= probeDeadline_) {
      EndProbe();
      return;
    }
    const int left = MillisecondsUntil(std::min(until, probeDeadline_));
    if (left == 0) return;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    poll(&input, 1, left);
  }
}

void TerminalDevice::SettleProbe() { AwaitProbe(probeDeadline_); }

void TerminalDevice::GiveBack() {
  // The terminal keeps its size: it is ours again soon.
  terminal_signals::Arm(outputFd_, saved_, handOverSequence_);
  terminal_signals::RestoreNow();
}

void TerminalDevice::Release() {
  SettleProbe();
  WriteFrame();
  SilenceSpeaker();
  GiveBack();
  ours_ = false;
  terminal_signals::HandOverKeys();
}

void TerminalDevice::EndWhileLent(int signal) {
  // Whatever modes the program left, the reader gets their own back; the
  // restore is written in ours, so that a ^S typed meanwhile cannot stop it.
  const termios raw = RawModes(saved_);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
  terminal_signals::Arm(outputFd_, saved_, restoreSequence_);
  terminal_signals::EndAsSignal(signal);
}

void TerminalDevice::Reacquire(bool programEndedByBreak) {
  terminal_signals::InstallHandlers();
  // Whatever the break, suspend or resize keys did meanwhile was the other
  // program's business; what it typed ahead was its own too.
  terminal_signals::TakeBreak();
  terminal_signals::TakeSuspend();
  terminal_signals::TakeContinue();
  terminal_signals::TakeResize();
  terminal_signals::DrainWake();
  tcflush(STDIN_FILENO, TCIFLUSH);
  breakPending_ = suspendPending_ = false;
  decoder_.Flush(readAhead_);
  readAhead_.clear();
  // What the program left on is reset on the reader's own screen too:
  // entering the alternate screen saves that screen's colours and cursor
  // (its character sets too, on some terminals) to give them back at the
  // end, and the keyboard protocol's levels are kept for each screen apart.
  // The program's "^C" and line end put the mark on the row above the
  // cursor; on the PC the menu drew over it at once, here it would stay
  // above the reader's prompt once the menu has ended.
  EnterOurModes(programEndedByBreak ? std::string(kEraseLineAbove) + leftModesReset_ : leftModesReset_);
}

void TerminalDevice::Finish(bool afterBreak) {
  if (!ours_) return;
  SettleProbe();
  // After a break the screen is left at once, unfinished.
  if (!afterBreak) WriteFrame();
  SilenceSpeaker();
  if (afterBreak) {
    tcflush(STDIN_FILENO, TCIFLUSH);
    // The mark goes out with the restore, in one bounded write: a terminal
    // that takes no output costs the break no more time.
    terminal_signals::Arm(outputFd_, saved_, restoreSequence_ + "^C\r\n");
  }
  terminal_signals::RestoreNow();
  ours_ = false;
}

void TerminalDevice::CheckSize(bool repaint) {
  winsize size{};
  const bool told = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col != 0 && size.ws_row != 0;
  if (!told) {
    size.ws_col = kScreenWidth;  // a terminal that does not tell: assume it fits
    size.ws_row = kScreenHeight;
  }
  if (size.ws_col == columns_ && size.ws_row == rows_) return;
  columns_ = size.ws_col;
  rows_ = size.ws_row;
  // A larger terminal shows the screen in its middle; every resize
  // redraws it there, and the black around it.
  if (told) renderer_.SetTerminalSize(columns_, rows_);
  ForgetShown();
  tooSmall_ = columns_ < kScreenWidth || rows_ < kScreenHeight;
  if (tooSmall_ && originalColumns_ == 0) {
    // Terminals of the xterm kind grow when asked; at exit we ask for the
    // old size back.
    originalColumns_ = columns_;
    originalRows_ = rows_;
    WriteAll("\x1b[8;" + std::to_string(kScreenHeight) + ";" + std::to_string(kScreenWidth) + "t");
    // The handlers keep a copy of the sequence armed before: rebuilding
    // it here never leaves them a half-built one.
    BuildSequences();
    if (ours_) terminal_signals::Arm(outputFd_, saved_, restoreSequence_);
  } else if (originalColumns_ > 0 && (columns_ != kScreenWidth || rows_ != kScreenHeight) &&
             (columns_ != originalColumns_ || rows_ != originalRows_)) {
    // The reader gave the window a size of their own: it stays at the end.
    originalColumns_ = -1;
    BuildSequences();
    if (ours_) terminal_signals::Arm(outputFd_, saved_, restoreSequence_);
  }
  if (tooSmall_) {
    ShowSizeNotice();
  } else if (repaint && havePresented_) {
    Repaint();
  }
}

void TerminalDevice::ShowSizeNotice() {
  std::string notice = "\x1b[0m\x1b[H\x1b[2J";
  notice += "Screen too small.\r\nNeeds " + std::to_string(kScreenWidth) + " x " + std::to_string(kScreenHeight) +
            ",\r\nnow " + std::to_string(columns_) + " x " + std::to_string(rows_) +
            ".\r\nPlease enlarge it,\r\nor press Ctrl-C\r\nto leave.";
  WriteAll(notice);
}

void TerminalDevice::Repaint() {
  ForgetShown();
  if (!havePresented_) return;
  Present(lastScreen_, lastCursorX_, lastCursorY_);
}

void TerminalDevice::Present(const ScreenBuffer& screen, int cursorX, int cursorY) {
  if (&screen != &lastScreen_) lastScreen_ = screen;
  lastCursorX_ = cursorX;
  lastCursorY_ = cursorY;
  havePresented_ = true;
  // The answers change the forms of this very frame when they are in
  // time. On a slow line every frame waits for them: the line is carrying
  // the questions anyway, and the baseline's frame would cost it several
  // times the bytes.
  lineSpeed_ = SlowLineSpeed();
  if (probe_) AwaitProbe(lineSpeed_ > 0 ? probeDeadline_ : probeStart_ + kFirstFrameWait);
  repaintForForms_ = false;
  frameUnsent_ = true;
  newFrame_ = true;
  if (lineSpeed_ == 0) WriteFrame();
  else SendPieces();
}

void TerminalDevice::ForgetShown() {
  renderer_.Invalidate();
  if (pieces_) pieces_->Forget();
}

bool TerminalDevice::FrameUnsent() const { return ours_ && !tooSmall_ && havePresented_ && frameUnsent_; }

void TerminalDevice::WriteFrame() {
  if (!FrameUnsent()) return;
  output_.clear();
  renderer_.Render(lastScreen_, lastCursorX_, lastCursorY_, output_);
  if (pieces_) pieces_->SentWhole(lastScreen_, lastCursorX_, lastCursorY_);
  frameUnsent_ = false;
  WriteOutput();
}

void TerminalDevice::WriteOutput() {
  if (output_.empty()) return;
  // A frame the terminal takes nothing of for too long, or that a break
  // cuts short, is dropped: no more of it is tried, the terminal's
  // contents are unknown, and the next frame is drawn whole.
  if (!WriteAll(output_)) {
    ForgetShown();
    frameUnsent_ = false;
  }
  if (lineSpeed_ > 0) {
    // Ten bits a byte on the line: eight, a start and a stop bit.
    const auto sending = std::chrono::microseconds(static_cast<long long>(output_.size()) * 10 * 1000000 / lineSpeed_);
    lineFreeAt_ = std::max(lineFreeAt_, Clock::now()) + sending;
  }
}

void TerminalDevice::WritePieces() {
  if (!FrameUnsent()) return;
  lineSpeed_ = SlowLineSpeed();
  if (lineSpeed_ == 0) return WriteFrame();  // the line has become fast meanwhile
  SendPieces();
}

void TerminalDevice::SendPieces() {
  const int speed = lineSpeed_;
  if (!pieces_) pieces_ = std::make_unique<FramePieces>();  // what was sent before is unknown to it
  while (FrameUnsent() && LineFreeAt(speed) <= Clock::now() + kPieceLead) {
    // What the line carries in a piece's time, ten bits a byte.
    const auto budget = static_cast<std::size_t>(speed / 10 * kPieceTime.count() / 1000);
    output_.clear();
    pieces_->RenderNext(renderer_, capabilities_.depth, budget, newFrame_, lastScreen_, lastCursorX_, lastCursorY_,
                        output_);
    newFrame_ = false;
    if (pieces_->AllSent(lastScreen_, lastCursorX_, lastCursorY_)) frameUnsent_ = false;
    WriteOutput();
  }
}

void TerminalDevice::PauseUntil(Clock::time_point until) {
  for (;;) {
    WritePieces();
    auto wakeAt = until;
    if (FrameUnsent()) wakeAt = std::min(wakeAt, lineFreeAt_ - kPieceLead);
    if (Clock::now() >= until) return;
    std::this_thread::sleep_until(wakeAt);
  }
}

int TerminalDevice::SlowLineSpeed() const {
  termios modes{};
  if (tcgetattr(outputFd_, &modes) != 0) return 0;
  static constexpr std::pair<speed_t, int> kSpeeds[] = {
      {B50, 50},     {B75, 75},     {B110, 110},   {B134, 134},   {B150, 150},     {B200, 200},
      {B300, 300},   {B600, 600},   {B1200, 1200}, {B1800, 1800}, {B2400, 2400},   {B4800, 4800},
      {B9600, 9600}, {B19200, 19200}};
  const speed_t speed = cfgetospeed(&modes);
  for (const auto& [code, bitsPerSecond] : kSpeeds) {
    if (code == speed) return bitsPerSecond < kPacedBelowBitsPerSecond ? bitsPerSecond : 0;
  }
  return 0;  // B0 (hang up), 38400 and above
}

std::chrono::steady_clock::time_point TerminalDevice::LineFreeAt(int speed) {
  // A serial line tells what it still holds; a pseudo-terminal's queue
  // always reads as empty, so there the count of what was written stands.
  if (!pseudoTerminal_) {
    char name[256];
    pseudoTerminal_ = ttyname_r(outputFd_, name, sizeof name) == 0 && std::string_view(name).starts_with("/dev/pts/");
  }
  int queued = 0;
  if (!*pseudoTerminal_ && ioctl(outputFd_, TIOCOUTQ, &queued) == 0) {
    lineFreeAt_ = Clock::now() + std::chrono::microseconds(static_cast<long long>(queued) * 10 * 1000000 / speed);
  }
  return lineFreeAt_;
}

void TerminalDevice::Suspend() {
  SettleProbe();
  GiveBack();
  ours_ = false;
  signal(SIGTSTP, SIG_DFL);
  // The whole job stops, as the terminal's own suspend key would stop it,
  // so that a shell waiting on a parent of ours gets the terminal back.
  kill(0, SIGTSTP);
  terminal_signals::InstallHandlers();
  terminal_signals::TakeContinue();
  // The reader may have run other programs before bringing us back.
  EnterOurModes(leftModesReset_);
  Repaint();
}

bool TerminalDevice::BreakRequested() {
  if (breakPending_ || terminal_signals::PeekBreak()) return true;
  // A cheap look at the input while drawing, at most every few milliseconds.
  const auto now = Clock::now();
  if (now - lastInputCheck_ < kInputCheckInterval) return false;
  TakeInputBytes();
  return breakPending_;
}

void TerminalDevice::TakeInputBytes(bool ready) {
  lastInputCheck_ = Clock::now();
  const unsigned char breakKey = ControlKey(saved_, VINTR);
  const unsigned char suspendKey = ControlKey(saved_, VSUSP);
  const unsigned char quitKey = ControlKey(saved_, VQUIT);
  char buffer[4096];
  // A few buffers at a time: input that never stops (a stuck key over a
  // fast link) is taken in steps between frames, not held without bound.
  for (int reads = 0; reads < kReadsPerTake; ++reads, ready = false) {
    if (!ready) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      const int polled = poll(&input, 1, 0);
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return;
      if ((input.revents & POLLIN) == 0) {
        // The terminal has gone (its window closed): end as on a hangup,
        // whatever the signal mask says of SIGHUP.
        if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) terminal_signals::EndAsSignal(SIGHUP);
        return;
      }
    }
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) terminal_signals::EndAsSignal(SIGHUP);  // end of input or EIO

    // The job keys stand alone: never part of a key's sequence.
    std::size_t start = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      const auto byte = static_cast<unsigned char>(buffer[i]);
      if (byte == 0 || (byte != breakKey && byte != suspendKey && byte != quitKey)) continue;
      decoder_.Feed(std::string_view(buffer + start, i - start), readAhead_);
      start = i + 1;
      if (byte == quitKey) terminal_signals::EndAsSignal(SIGQUIT);
      if (byte == breakKey) breakPending_ = true;
      else suspendPending_ = true;
    }
    decoder_.Feed(std::string_view(buffer + start, static_cast<std::size_t>(n) - start), readAhead_);
    if (decoder_.HasPending()) pendingSince_ = Clock::now();
    TakeProbeAnswers();
    // Byte 3 is the break key even where the settings give it no job.
    const auto breaks = std::erase_if(readAhead_, [](const InputEvent& e) { return e.kind == InputEvent::Kind::kBreak; });
    if (breaks > 0) breakPending_ = true;
    // A read that left room in the buffer took all there was.
    if (static_cast<std::size_t>(n) < sizeof buffer) return;
  }
}

void TerminalDevice::ReadInput(std::vector<InputEvent>& events, bool wait) {
  bool inputReady = false;  // the wait below found bytes to read
  for (;;) {
    if (terminal_signals::TakeBreak()) breakPending_ = true;  // a SIGINT from outside
    if (terminal_signals::TakeSuspend()) suspendPending_ = true;
    if (terminal_signals::TakeContinue()) Repaint();
    if (terminal_signals::TakeResize()) CheckSize(true);

    TakeInputBytes(std::exchange(inputReady, false));
    if (probe_ && Clock::now() >= probeDeadline_) EndProbe();
    if (repaintForForms_) Repaint();
    if (breakPending_) {
      breakPending_ = false;
      breakTaken_ = true;
      readAhead_.clear();
      tcflush(STDIN_FILENO, TCIFLUSH);
      events.push_back(InputEvent::Break());
      return;
    }
    if (suspendPending_) {
      suspendPending_ = false;
      Suspend();
      continue;
    }
    // An unfinished sequence that has waited long enough is what it is: a
    // lone Esc, say. Checked here too, for programs that poll for keys.
    const int waited = MillisecondsSince(pendingSince_);
    const int pendingTimeoutMs = decoder_.PendingIsAnswer() ? kAnswerTimeoutMs : escapeTimeoutMs_;
    if (decoder_.HasPending() && waited >= pendingTimeoutMs) decoder_.Flush(readAhead_);
    // No key acts on a screen the reader cannot see.
    if (tooSmall_) readAhead_.clear();
    events.insert(events.end(), readAhead_.begin(), readAhead_.end());
    readAhead_.clear();
    if (!events.empty() || !wait) return;

    WritePieces();
    pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {terminal_signals::WakeDescriptor(), POLLIN, 0}};
    int timeout = decoder_.HasPending() ? std::max(pendingTimeoutMs - waited, 0) : -1;
    if (probe_) {
      // Wake when the probe's time is up, to draw with what it proved.
      const int untilDeadline = MillisecondsUntil(probeDeadline_);
      timeout = timeout < 0 ? untilDeadline : std::min(timeout, untilDeadline);
    }
    if (FrameUnsent()) {
      // Wake when the line is nearly free, for the frame's next piece.
      const auto untilFree =
          std::chrono::ceil<std::chrono::milliseconds>(lineFreeAt_ - kPieceLead - Clock::now()).count();
      const int freeInMs = static_cast<int>(std::clamp<long long>(untilFree, 0, kWriteTimeoutMs));
      timeout = timeout < 0 ? freeInMs : std::min(timeout, freeInMs);
    }
    const int ready = poll(waits, 2, timeout);
    if (ready > 0 && (waits[1].revents & POLLIN) != 0) terminal_signals::DrainWake();
    inputReady = ready > 0 && (waits[0].revents & POLLIN) != 0;
  }
}

void TerminalDevice::Bell() { WriteAll(Or(capabilities_.ringBell, "\a")); }

void TerminalDevice::StartTone(int hz) {
  if (linuxConsole_) {
    ioctl(STDOUT_FILENO, KIOCSOUND, static_cast<int>(kSpeakerTimerHz / hz));
  } else if (!toneSounding_) {
    Bell();  // one bell for a run of tones: terminals cannot play pitches
  }
  toneSounding_ = true;
}

void TerminalDevice::StopTone() { SilenceSpeaker(); }

void TerminalDevice::SilenceSpeaker() {
  if (linuxConsole_ && toneSounding_) ioctl(STDOUT_FILENO, KIOCSOUND, 0);
  toneSounding_ = false;
}

void TerminalDevice::Sleep(int milliseconds) {
  // A frame going out in pieces on a slow line goes on during the pause.
  PauseUntil(Clock::now() + std::chrono::milliseconds(milliseconds));
}

bool TerminalDevice::WriteAll(std::string_view bytes) {
  std::size_t written = 0;
  auto lastTaken = Clock::now();
  while (written < bytes.size()) {
    const ssize_t n = write(outputFd_, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      lastTaken = Clock::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    // The terminal takes nothing for now (a reader's ^S, a stalled link):
    // its keys are read meanwhile, so that a break ends the wait, and
    // with it the program, at once.
    if (breakPending_ || breakTaken_ || terminal_signals::PeekBreak()) return false;
    const int left = kWriteTimeoutMs - MillisecondsSince(lastTaken);
    if (left <= 0) return false;
    pollfd waits[3] = {
        {outputFd_, POLLOUT, 0}, {STDIN_FILENO, POLLIN, 0}, {terminal_signals::WakeDescriptor(), POLLIN, 0}};
    if (poll(waits, 3, left) <= 0) continue;
    if ((waits[2].revents & POLLIN) != 0) terminal_signals::DrainWake();  // its flags are read later
    if (waits[1].revents != 0) {
      TakeInputBytes();
      if (readAhead_.size() > kMostKeysHeldWhileBlocked) readAhead_.resize(kMostKeysHeldWhileBlocked);
    }
  }
  return true;
}

}  // namespace console
