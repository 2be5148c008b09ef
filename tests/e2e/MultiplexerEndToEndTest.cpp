// The disk as a reader sees it through tmux, GNU screen and mosh run under
// xterm's name, a set-up as common as it is a false claim: each of them
// lacks some of xterm's forms. Every screen on the way (the menu, its help,
// a pager page, the viewer's title and its first page) must show cell for
// cell what the same multiplexer shows under its own type. The
// multiplexer's own client draws in libvterm, so what is compared is what
// the reader's terminal shows.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "console/ScreenBuffer.h"
#include "tests/e2e/EndToEnd.h"

namespace e2e {
namespace {

// The program's path, searched for as a shell would; empty when missing.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string directories = std::string(path == nullptr ? "" : path) + ":/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= directories.size()) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    std::string candidate = directories.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// A name no other test running at the same time uses.
std::string UniqueName(const std::string& kind) {
  static std::atomic<int> count{0};
  return "poetry-" + kind + "-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

// Single quotes for the shell.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a command of ours, its output and errors out of the test's way.
void RunQuietly(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    // Nothing to do: it only tidies up after a test.
  }
}

// The word after `label` in `text`, up to a blank or "]"; empty when
// there is none.
std::string WordAfter(const std::string& text, const std::string& label) {
  const std::size_t start = text.find(label);
  if (start == std::string::npos) return {};
  const std::size_t from = start + label.size();
  return text.substr(from, text.find_first_of(" \t\r\n]", from) - from);
}

// The terminal of the reader: libvterm under xterm's type.
std::map<std::string, std::string> ReadersEnvironment() {
  return {{"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}};
}

// A multiplexer between the program and the reader's terminal: it runs the
// menu in `disk` and its client draws in libvterm.
class Multiplexer {
 public:
  virtual ~Multiplexer() = default;
  // Whether its client puts the cursor where the program put it.
  virtual bool ShowsTheCursor() const { return true; }
  // Empty when the multiplexer can run here; otherwise why not.
  virtual std::string Missing() const = 0;
  virtual std::unique_ptr<PtyTerminal> Start(const TempDisk& disk) = 0;

 protected:
  static std::string StartMenu(const TempDisk& disk) { return "cd " + Quoted(disk.Path()) + " && exec ./shelf"; }
};

class Tmux final : public Multiplexer {
 public:
  explicit Tmux(std::string type) : type_(std::move(type)), socket_(directory_.PathOf("socket")) {}
  ~Tmux() override {
    if (started_) RunQuietly(FindProgram("tmux") + " -S " + Quoted(socket_) + " kill-server");
  }
  std::string Missing() const override { return FindProgram("tmux").empty() ? "tmux is not installed" : ""; }
  std::unique_ptr<PtyTerminal> Start(const TempDisk& disk) override {
    // No status line, and an Esc passed on at once.
    directory_.Write("tmux.conf", "set -g default-terminal " + type_ +
                                      "\nset -g status off\nset -g escape-time 10\n");
    PtyTerminal::Options options;
    options.command = {FindProgram("tmux"), "-S", socket_, "-f", directory_.PathOf("tmux.conf"), "new-session",
                       StartMenu(disk)};
    options.environment = ReadersEnvironment();
    started_ = true;
    return std::make_unique<PtyTerminal>(options);
  }

 private:
  std::string type_;
  testing_support::TempDirectory directory_;
  std::string socket_;
  bool started_ = false;
};

class Screen final : public Multiplexer {
 public:
  explicit Screen(std::string type) : type_(std::move(type)), session_(UniqueName("screen")) {
    chmod(directory_.Path().c_str(), 0700);  // screen's sockets must be private
  }
  ~Screen() override {
    if (started_) {
      RunQuietly("SCREENDIR=" + Quoted(directory_.Path()) + " " + FindProgram("screen") + " -S " + session_ +
                 " -X quit");
    }
  }
  std::string Missing() const override {
    return FindProgram("screen").empty() ? "GNU screen is not installed" : "";
  }
  std::unique_ptr<PtyTerminal> Start(const TempDisk& disk) override {
    // Its defaults, said out loud: erasing in the default background.
    directory_.Write("screenrc", "startup_message off\ndefbce off\nhardstatus off\nmaptimeout 10\n");
    PtyTerminal::Options options;
    options.command = {FindProgram("screen"), "-T", type_, "-c", directory_.PathOf("screenrc"), "-S", session_,
                       "/bin/sh", "-c", StartMenu(disk)};
    options.environment = ReadersEnvironment();
    options.environment["SCREENDIR"] = directory_.Path();
    options.environment["SYSSCREENRC"] = "/dev/null";
    started_ = true;
    return std::make_unique<PtyTerminal>(options);
  }

 private:
  std::string type_;
  testing_support::TempDirectory directory_;
  std::string session_;
  bool started_ = false;
};

// mosh-server and mosh-client on the loopback: the server runs the menu
// under the type it gives every program, xterm's.
class Mosh final : public Multiplexer {
 public:
  ~Mosh() override {
    if (serverPid_ > 0) kill(serverPid_, SIGTERM);
  }
  // Its client shows the cursor a column left of where a program backed
  // it up to from the bottom row's last column, as after a plain shell's
  // printf of 80 blanks and a backspace there.
  bool ShowsTheCursor() const override { return false; }
  std::string Missing() const override {
    if (FindProgram("mosh-server").empty() || FindProgram("mosh-client").empty()) return "mosh is not installed";
    return "";
  }
  std::unique_ptr<PtyTerminal> Start(const TempDisk& disk) override {
    // The server says where it listens and its key, then leaves for the
    // background; it ends with the menu, or soon after its client.
    const std::string command = "env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 MOSH_SERVER_NETWORK_TMOUT=30 " +
                                FindProgram("mosh-server") + " new -i 127.0.0.1 -c 256 -- /bin/sh -c " +
                                Quoted(StartMenu(disk)) + " 2>&1";
    std::string said;
    if (FILE* server = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, server) != nullptr) said += buffer;
      pclose(server);
    }
    // "MOSH CONNECT port key", and "[mosh-server detached, pid = N]".
    const std::string port = WordAfter(said, "MOSH CONNECT ");
    const std::string key = WordAfter(said, "MOSH CONNECT " + port + " ");
    if (const std::string pid = WordAfter(said, "pid = "); !pid.empty()) serverPid_ = std::atoi(pid.c_str());
    if (port.empty() || key.empty()) {
      ADD_FAILURE() << "mosh-server did not start: " << said;
      return nullptr;
    }
    PtyTerminal::Options options;
    options.command = {FindProgram("mosh-client"), "127.0.0.1", port};
    options.environment = ReadersEnvironment();
    options.environment["MOSH_KEY"] = key;
    // What the reader types is shown when the menu draws it, never guessed.
    options.environment["MOSH_PREDICTION_DISPLAY"] = "never";
    return std::make_unique<PtyTerminal>(options);
  }

 private:
  pid_t serverPid_ = -1;
};

// What the reader sees of the screen, cell by cell: each character, and
// the colours that show (a blank shows only its background) with bold,
// blink and reverse taken into them; then, with `cursor`, where the cursor
// is. Equal texts look the same.
std::string Seen(const PtyTerminal& terminal, bool cursor) {
  std::string seen;
  const auto colour = [](const Colour& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
  };
  for (int row = 1; row <= console::kScreenHeight; ++row) {
    std::string looks;
    for (int column = 1; column <= console::kScreenWidth; ++column) {
      const Cell cell = terminal.CellAt(column, row);
      const Colour& text = cell.reverse ? cell.background : cell.foreground;
      const Colour& background = cell.reverse ? cell.foreground : cell.background;
      looks += ' ';
      looks += colour(background);
      if (cell.text != " ") {
        looks += '/';
        looks += colour(text);
        if (cell.bold) looks += 'b';
      }
      if (cell.blink) looks += 'k';
    }
    seen += terminal.RowText(row);
    seen += '\n';
    seen += looks;
    seen += '\n';
  }
  if (cursor) {
    seen += "cursor " + std::to_string(terminal.CursorColumn()) + "," + std::to_string(terminal.CursorRow()) + "\n";
  }
  return seen;
}

// Where two pictures first differ, for the failure message.
std::string FirstDifference(const std::string& shown, const std::string& expected) {
  std::size_t line = 0;
  std::size_t at = 0;
  while (at < shown.size() && at < expected.size()) {
    const std::size_t shownEnd = shown.find('\n', at);
    const std::size_t expectedEnd = expected.find('\n', at);
    if (shown.compare(at, shownEnd - at, expected, at, expectedEnd - at) != 0) {
      return "line " + std::to_string(line) + ":\n  shown:    " + shown.substr(at, shownEnd - at) +
             "\n  expected: " + expected.substr(at, expectedEnd - at);
    }
    if (shownEnd != expectedEnd) break;
    at = shownEnd + 1;
    ++line;
  }
  return "the pictures differ in length";
}

bool ShowsText(const PtyTerminal& terminal, std::string_view text) {
  for (int row = 1; row <= console::kScreenHeight; ++row) {
    if (terminal.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// A screen on the reader's way: the keys that lead to it and what on it
// tells that it has come.
struct Stop {
  const char* name;
  std::string keys;
  std::string evidence;
};
// The menu, its help, the first page of the first collection, the viewer's
// title and its first page; each way back to the menu between them.
const std::vector<Stop>& Way() {
  static const std::vector<Stop> way = {
      {"the main menu", "", "Choice :  [ ]"},
      {"the help screen", "\x1bOP", "Press SPACE BAR when ready...."},
      {"the main menu after help", " ", "Choice :  [ ]"},
      {"a pager page", "1", "F1 - HELP"},
      {"the main menu after the pager", "\x1b", "Choice :  [ ]"},
      {"the viewer's title", "6", "SELANTARA"},
      {"the viewer's first page", " ", "ONE"},
  };
  return way;
}

// Longer than the probe may take, so that a frame drawn again with what it
// proved has come too.
constexpr int kAfterTheProbeMs = 400;

// The pictures of every stop, through `multiplexer`; with `expected`, each
// stop is awaited until it shows what that expects, and checked once more
// after everything has settled.
std::vector<std::string> Walk(Multiplexer& multiplexer, bool cursor, const std::vector<std::string>* expected) {
  TempDisk disk({"shelf", "Sela", "Aldoria.doc"});
  disk.Write("Lyrix.INI", kWhiteOnBlackSettings);
  const std::unique_ptr<PtyTerminal> terminal = multiplexer.Start(disk);
  std::vector<std::string> pictures;
  if (!terminal) return pictures;
  for (const Stop& stop : Way()) {
    SCOPED_TRACE(stop.name);
    terminal->Send(stop.keys);
    if (!terminal->WaitFor([&] { return ShowsText(*terminal, stop.evidence); }, 20000)) {
      ADD_FAILURE() << "never showed: " << stop.evidence << "\n" << ScreenText(*terminal);
      return pictures;
    }
    if (expected != nullptr) {
      const std::string& want = (*expected)[pictures.size()];
      terminal->WaitFor([&] { return Seen(*terminal, cursor) == want; }, 20000);
    }
    terminal->Settle(kAfterTheProbeMs);
    pictures.push_back(Seen(*terminal, cursor));
    if (expected != nullptr && pictures.back() != (*expected)[pictures.size() - 1]) {
      ADD_FAILURE() << "the screen differs from the one under its own type, first at "
                    << FirstDifference(pictures.back(), (*expected)[pictures.size() - 1]);
    }
  }
  // Out of the viewer by the break key, and out of the menu.
  terminal->Send("\x03");
  EXPECT_TRUE(terminal->WaitFor([&] { return ShowsText(*terminal, "Choice :  [ ]"); }, 20000));
  EXPECT_TRUE(ConfirmExit(*terminal));
  EXPECT_NE(terminal->WaitForExit(20000), std::nullopt) << "the multiplexer's client did not end with the menu";
  return pictures;
}

struct Route {
  const char* name;
  std::function<std::unique_ptr<Multiplexer>()> underXtermsName;
  std::function<std::unique_ptr<Multiplexer>()> underItsOwnType;
};

void PrintTo(const Route& route, std::ostream* out) { *out << route.name; }
std::string RouteName(const ::testing::TestParamInfo<Route>& route) { return route.param.name; }

class ThroughAMultiplexer : public ::testing::TestWithParam<Route> {};

TEST_P(ThroughAMultiplexer, EveryScreenShowsWhatItShowsUnderItsOwnType) {
  const std::unique_ptr<Multiplexer> ownType = GetParam().underItsOwnType();
  const std::unique_ptr<Multiplexer> xtermsName = GetParam().underXtermsName();
  for (const Multiplexer* multiplexer : {ownType.get(), xtermsName.get()}) {
    if (const std::string missing = multiplexer->Missing(); !missing.empty()) {
      GTEST_SKIP() << missing << " (scripts/install-deps test installs it)";
    }
  }
  const bool cursor = xtermsName->ShowsTheCursor();
  const std::vector<std::string> expected = Walk(*ownType, cursor, nullptr);
  ASSERT_EQ(expected.size(), Way().size()) << "the screens under its own type could not be read";
  ASSERT_NE(expected.front().find("MAIN MENU"), std::string::npos);
  const std::vector<std::string> shown = Walk(*xtermsName, cursor, &expected);
  EXPECT_EQ(shown.size(), Way().size());
}

INSTANTIATE_TEST_SUITE_P(
    Multiplexers, ThroughAMultiplexer,
    ::testing::Values(
        // tmux repeats no UTF-8 character: the frames' lines are runs of them.
        Route{"Tmux", [] { return std::make_unique<Tmux>("xterm-256color"); },
              [] { return std::make_unique<Tmux>("tmux-256color"); }},
        // GNU screen repeats nothing and erases in the default background.
        Route{"Screen", [] { return std::make_unique<Screen>("xterm-256color"); },
              [] { return std::make_unique<Screen>("screen-256color"); }},
        // mosh repeats nothing.
        Route{"Mosh", [] { return std::make_unique<Mosh>(); },
              [] { return std::make_unique<Tmux>("tmux-256color"); }}),
    RouteName);

}  // namespace
}  // namespace e2e
