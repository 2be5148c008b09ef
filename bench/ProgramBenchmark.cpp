// The real programs in an 80 x 25 pseudo-terminal read by libvterm, as a
// reader would run them: how long until a frame is on the screen, how many
// bytes it took, and how much memory the program held at its peak.
//
// Every program starts in a scratch copy of the disk with white-on-black
// settings, TERM=xterm-16color and no COLORTERM (16 colours) unless the name
// says truecolour. A time runs from sending the keys (or from starting the
// program) to the moment the expected frame is first complete on the
// terminal's screen; bytes are what the program wrote from the keys until it
// fell silent. Times are medians over the iterations (`median_us`), memory is
// VmHWM in KiB. Where there is an aim, `of_aim` is the figure divided by it:
// at most 1 meets it.
//
// With POETRY_BENCH_DUMP=1 in the environment the bytes of the first
// response of each benchmark are printed to the standard error, cat -v style.
// The slow-line benchmarks run each program on a line whose speed is set to
// 9,600 or 56,000 bit/s (the standard 57,600 for the latter) and whose
// output is read only as fast as such a line drains: the time from the last
// of three SPACEs 50 ms apart to the settled screen, beside less's.
// Never part of the tests: it reports and does not judge.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/EscapedBytes.h"
#include "bench/ProcessCpu.h"
#include "bench/ProcessMemory.h"
#include "bench/VerseDocuments.h"
#include "menu/CollectionDocuments.h"
#include "menu/MenuLayout.h"
#include "menu/MenuState.h"
#include "tests/e2e/EndToEnd.h"
#include "tests/e2e/PtyTerminal.h"
#include "viewer/SelantaraPages.h"

namespace {

using Clock = std::chrono::steady_clock;
using e2e::PtyTerminal;

constexpr double kMemoryAimKib = 4 * 1024;
constexpr double kDownAimBytes = 64;
constexpr double kSixDownsAimBytes = 80;
constexpr double kExitQuestionAimUs = 30'000;

constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kUp = "\x1b[A";
constexpr std::string_view kF1 = "\x1bOP";

bench::VerseDocuments& Documents() {
  static bench::VerseDocuments documents;
  return documents;
}

// ---------------------------------------------------------------------------
// Running a program

// The documents that entries 1 and 4 of the menu open.
std::string FirstDocument() { return std::string(menu::kCollectionDocuments[0]); }
std::string VantoDocument() { return std::string(menu::kCollectionDocuments[3]); }

// The whole disk in a scratch directory, with white-on-black settings.
class ScratchDisk : public e2e::TempDisk {
 public:
  ScratchDisk() : TempDisk({"shelf", "Sela", "Ombrela"}) {
    for (const std::string_view document : menu::kCollectionDocuments) {
      std::filesystem::copy_file(e2e::DiskPath(std::string(document)), PathOf(std::string(document)));
    }
    Write("Lyrix.INI", e2e::kWhiteOnBlackSettings);
  }
};

enum class Colours { k16, kTrueColour };

PtyTerminal::Options Program(const ScratchDisk& disk, const std::vector<std::string>& command,
                             Colours colours = Colours::k16) {
  PtyTerminal::Options options;
  options.command = command;
  options.directory = disk.Path();
  options.environment = {{"TERM", "xterm-16color"}, {"LC_ALL", "C.UTF-8"}};
  if (colours == Colours::kTrueColour) options.environment["COLORTERM"] = "truecolor";
  return options;
}

PtyTerminal::Options Shelf(const ScratchDisk& disk, Colours colours = Colours::k16) {
  return Program(disk, {disk.Path() + "/shelf"}, colours);
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

void Dump(std::string_view what, std::string_view bytes) {
  if (std::getenv("POETRY_BENCH_DUMP") == nullptr) return;
  std::fprintf(stderr, "%s, %zu bytes:\n%s\n", std::string(what).c_str(), bytes.size(), bench::Escaped(bytes).c_str());
}

// What the program wrote in answer to keys, and how soon the frame was there.
struct Response {
  double seconds = 0;
  std::string bytes;
};

// Sends `keys` and reads until `shown` first holds, then on until the
// program has been silent for 20 ms; nullopt when `shown` never held.
std::optional<Response> Respond(PtyTerminal& terminal, std::string_view keys, const std::function<bool()>& shown) {
  const std::size_t mark = terminal.Output().size();
  const Clock::time_point start = Clock::now();
  terminal.Send(keys);
  if (!terminal.PumpUntil(shown)) return std::nullopt;
  Response response;
  response.seconds = Seconds(Clock::now() - start);
  terminal.Settle(20);
  response.bytes = terminal.Output().substr(mark);
  return response;
}

// Times of one step, reported as their median and maximum.
class Samples {
 public:
  void Add(double seconds) { seconds_.push_back(seconds); }
  double MedianUs() const {
    if (seconds_.empty()) return 0;
    std::vector<double> sorted = seconds_;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2] * 1e6;
  }
  void Report(benchmark::State& state, const std::string& prefix = "") const {
    if (seconds_.empty()) return;
    state.counters[prefix + "median_us"] = MedianUs();
    state.counters[prefix + "max_us"] = *std::max_element(seconds_.begin(), seconds_.end()) * 1e6;
  }

 private:
  std::vector<double> seconds_;
};

void ReportBytes(benchmark::State& state, double bytes, double aim = 0) {
  state.counters["bytes"] = bytes;
  if (aim > 0) state.counters["of_aim"] = bytes / aim;
}

void ReportPeak(benchmark::State& state, long peakKib) {
  state.counters["hwm_kib"] = static_cast<double>(peakKib);
  state.counters["hwm_of_aim"] = static_cast<double>(peakKib) / kMemoryAimKib;
}

// The cells from column `from` to `to` of a row, as UTF-8.
std::string Cells(const PtyTerminal& terminal, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) text += terminal.CellAt(column, row).text;
  return text;
}

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

bool CursorAt(const PtyTerminal& terminal, int column, int row) {
  return terminal.CursorColumn() == column && terminal.CursorRow() == row;
}

// ---------------------------------------------------------------------------
// The menu's screens. Frames are written from the top row down and end with
// the cursor's move, so each check looks at the last cell a frame changes
// and at the cursor.

constexpr const char* kBottomRightCorner = "\u255D";

// The main menu with its key bar's bottom-right corner and the cursor in
// the choice field.
bool MenuOnScreen(const PtyTerminal& terminal) {
  return CursorAt(terminal, 38, 20) && terminal.CellAt(79, 25).text == kBottomRightCorner &&
         Contains(terminal.RowText(24), "F3-NOTICE  ESC-Exit") && Contains(terminal.RowText(20), "Choice :  [ ]") &&
         Contains(terminal.RowText(2), "MAIN MENU");
}

using menu::EntryRow;
using menu::kEntryColumn;

// The highlight's and the menu box's colours and where each entry's label
// ends, read off the first frame, where entry 1 is highlighted.
struct MenuLayout {
  explicit MenuLayout(const PtyTerminal& terminal)
      : highlight(terminal.CellAt(kEntryColumn, EntryRow(1)).background),
        plain(terminal.CellAt(kEntryColumn, EntryRow(2)).background),
        keyBar(terminal.CellAt(79, 25).background) {
    for (int entry = 1; entry <= 7; ++entry) {
      int last = kEntryColumn;
      for (int column = kEntryColumn; column < menu::kMenuBoxRight; ++column) {
        if (terminal.CellAt(column, EntryRow(entry)).text != " ") last = column;
      }
      labelEnd[entry] = last;
    }
  }

  bool Label(const PtyTerminal& terminal, int entry, const e2e::Colour& background) const {
    for (int column = kEntryColumn; column <= labelEnd[entry]; ++column) {
      if (!(terminal.CellAt(column, EntryRow(entry)).background == background)) return false;
    }
    return true;
  }

  // `entry` highlighted in place of `before`, the cursor back in the field.
  bool Moved(const PtyTerminal& terminal, int before, int entry) const {
    return CursorAt(terminal, 38, 20) && Label(terminal, entry, highlight) && Label(terminal, before, plain);
  }

  e2e::Colour highlight, plain, keyBar;
  int labelEnd[8] = {};
};

// The help over the whole screen: its closing line, its frame's last cell.
bool HelpOnScreen(const PtyTerminal& terminal, const MenuLayout& menu) {
  return terminal.CursorRow() == 24 && terminal.CellAt(79, 25).background == menu.plain &&
         Contains(terminal.RowText(24), "Press SPACE BAR when ready....");
}

// The menu back after the help or the exit question, entry 1 highlighted.
bool MenuBack(const PtyTerminal& terminal, const MenuLayout& menu) {
  return MenuOnScreen(terminal) && terminal.CellAt(79, 25).background == menu.keyBar &&
         terminal.CellAt(64, 15).text == " " && menu.Label(terminal, 1, menu.highlight);
}

bool ExitQuestionOnScreen(const PtyTerminal& terminal) {
  return terminal.CursorRow() == 13 && terminal.CellAt(64, 15).text == kBottomRightCorner &&
         Contains(terminal.RowText(13), "Are you sure you want to exit? [N]");
}

// The pager's first page: the reading window's frame down to its last cell,
// the hint, the cursor on the window's last row.
bool FirstPageOnScreen(const PtyTerminal& terminal, const MenuLayout& menu) {
  return CursorAt(terminal, 2, 24) && terminal.CellAt(79, 25).background == menu.plain &&
         Contains(terminal.RowText(24), "F1 - HELP");
}

// A later page: the hint on the last row is gone, the cursor is back there.
bool NextPageOnScreen(const PtyTerminal& terminal) {
  return CursorAt(terminal, 2, 24) && !Contains(terminal.RowText(24), "F1 - HELP");
}

// ---------------------------------------------------------------------------
// shelf

void ShelfStartUp(benchmark::State& state) {
  ScratchDisk disk;
  Samples samples;
  long peak = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    PtyTerminal terminal(Shelf(disk));
    if (!terminal.PumpUntil([&] { return MenuOnScreen(terminal); })) {
      state.SkipWithError("the main menu did not show");
      return;
    }
    const double seconds = Seconds(Clock::now() - start);
    samples.Add(seconds);
    state.SetIterationTime(seconds);
    peak = std::max(peak, bench::PeakKib(std::to_string(terminal.Pid())));
  }
  samples.Report(state);
  ReportPeak(state, peak);
}

// A shelf on its main menu, settled, with the menu's layout read off it.
struct MenuSession {
  explicit MenuSession(Colours colours) : terminal(Shelf(disk, colours)) {
    ready = terminal.WaitFor([&] { return MenuOnScreen(terminal); });
    if (ready) layout.emplace(terminal);
  }
  long Peak() const { return bench::PeakKib(std::to_string(terminal.Pid())); }

  ScratchDisk disk;
  PtyTerminal terminal;
  bool ready = false;
  std::optional<MenuLayout> layout;
};

// One Down from entry 1 to entry 2; an Up, not measured, brings it back, so
// from the second iteration on each Down starts from the Up's colours.
void ShelfDown(benchmark::State& state, Colours colours) {
  MenuSession session(colours);
  if (!session.ready) return state.SkipWithError("the main menu did not show");
  PtyTerminal& terminal = session.terminal;
  const MenuLayout& menu = *session.layout;
  Samples samples;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto down = Respond(terminal, kDown, [&] { return menu.Moved(terminal, 1, 2); });
    if (!down) return state.SkipWithError("entry 2 was not highlighted");
    if (bytes == 0) {
      // Right after the whole menu the terminal is left in another foreground
      // colour (the last cell drawn), which this Down must set as well.
      state.counters["first_bytes"] = static_cast<double>(down->bytes.size());
      Dump(colours == Colours::k16 ? "Down, 16 colours" : "Down, truecolour", down->bytes);
    }
    samples.Add(down->seconds);
    state.SetIterationTime(down->seconds);
    bytes += down->bytes.size();
    if (!Respond(terminal, kUp, [&] { return menu.Moved(terminal, 2, 1); })) {
      return state.SkipWithError("entry 1 was not highlighted again");
    }
  }
  samples.Report(state);
  ReportBytes(state, static_cast<double>(bytes) / static_cast<double>(state.iterations()),
              colours == Colours::k16 ? kDownAimBytes : 0);
  ReportPeak(state, session.Peak());
}

// Six Downs in one write, entry 1 to entry 7; one more Down wraps to entry 1.
void ShelfSixDowns(benchmark::State& state) {
  MenuSession session(Colours::k16);
  if (!session.ready) return state.SkipWithError("the main menu did not show");
  PtyTerminal& terminal = session.terminal;
  const MenuLayout& menu = *session.layout;
  std::string keys;
  for (int i = 0; i < 6; ++i) keys += kDown;
  Samples samples;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto downs = Respond(terminal, keys, [&] { return menu.Moved(terminal, 1, 7); });
    if (!downs) return state.SkipWithError("entry 7 was not highlighted");
    if (bytes == 0) Dump("six Downs", downs->bytes);
    samples.Add(downs->seconds);
    state.SetIterationTime(downs->seconds);
    bytes += downs->bytes.size();
    if (!Respond(terminal, kDown, [&] { return menu.Moved(terminal, 7, 1); })) {
      return state.SkipWithError("entry 1 was not highlighted again");
    }
  }
  samples.Report(state);
  ReportBytes(state, static_cast<double>(bytes) / static_cast<double>(state.iterations()), kSixDownsAimBytes);
}

// F1 opens the help and a SPACE closes it: each timed and counted.
void ShelfHelp(benchmark::State& state) {
  MenuSession session(Colours::k16);
  if (!session.ready) return state.SkipWithError("the main menu did not show");
  PtyTerminal& terminal = session.terminal;
  const MenuLayout& menu = *session.layout;
  Samples opening;
  Samples closing;
  std::size_t openBytes = 0;
  std::size_t closeBytes = 0;
  for (auto _ : state) {
    const auto open = Respond(terminal, kF1, [&] { return HelpOnScreen(terminal, menu); });
    if (!open) return state.SkipWithError("the help did not show");
    const auto close = Respond(terminal, " ", [&] { return MenuBack(terminal, menu); });
    if (!close) return state.SkipWithError("the menu did not come back");
    if (openBytes == 0) {
      Dump("F1", open->bytes);
      Dump("SPACE", close->bytes);
    }
    // The iteration is both; the counters tell them apart.
    state.SetIterationTime(open->seconds + close->seconds);
    opening.Add(open->seconds);
    closing.Add(close->seconds);
    openBytes += open->bytes.size();
    closeBytes += close->bytes.size();
  }
  const auto iterations = static_cast<double>(state.iterations());
  opening.Report(state, "open_");
  closing.Report(state, "close_");
  state.counters["open_bytes"] = static_cast<double>(openBytes) / iterations;
  state.counters["close_bytes"] = static_cast<double>(closeBytes) / iterations;
}

// A lone Esc until the exit question shows; Enter answers it with the N.
void ShelfExitQuestion(benchmark::State& state) {
  MenuSession session(Colours::k16);
  if (!session.ready) return state.SkipWithError("the main menu did not show");
  PtyTerminal& terminal = session.terminal;
  const MenuLayout& menu = *session.layout;
  Samples samples;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto question = Respond(terminal, "\x1b", [&] { return ExitQuestionOnScreen(terminal); });
    if (!question) return state.SkipWithError("the exit question did not show");
    if (bytes == 0) Dump("Esc", question->bytes);
    samples.Add(question->seconds);
    state.SetIterationTime(question->seconds);
    bytes += question->bytes.size();
    if (!Respond(terminal, "\r", [&] { return MenuBack(terminal, menu); })) {
      return state.SkipWithError("the menu did not come back");
    }
  }
  samples.Report(state);
  state.counters["of_aim"] = samples.MedianUs() / kExitQuestionAimUs;
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

// ---------------------------------------------------------------------------
// The pager, beside less

// Chooses 4 on the menu of `session` and waits for Vanto's first page.
bool OpenVanto(MenuSession& session) {
  if (!session.ready) return false;
  PtyTerminal& terminal = session.terminal;
  const MenuLayout& menu = *session.layout;
  terminal.Send("4");
  return terminal.WaitFor([&] { return FirstPageOnScreen(terminal, menu); });
}

// Vanto.doc's lines with LF ends, for less.
// The lines of a text whose lines end in LF, without their ends.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

std::string WithLineFeeds(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i];
  }
  return result;
}

// SPACE from the first page of Vanto.doc to the second, in shelf and in
// less on the same text. Time is shelf's; `ratio` is shelf's bytes over less's.
void PageTurnBesideLess(benchmark::State& state) {
  ScratchDisk disk;
  disk.Write("Vanto.txt", WithLineFeeds(disk.Read(VantoDocument())));
  Samples samples;
  std::size_t shelfBytes = 0;
  std::size_t lessBytes = 0;
  for (auto _ : state) {
    {
      MenuSession session(Colours::k16);
      if (!OpenVanto(session)) return state.SkipWithError("the first page of Vanto did not show");
      PtyTerminal& terminal = session.terminal;
      const auto turn = Respond(terminal, " ", [&] { return NextPageOnScreen(terminal); });
      if (!turn || !Contains(terminal.RowText(4), "He came with the flat")) {
        return state.SkipWithError("the second page did not show");
      }
      if (shelfBytes == 0) Dump("shelf SPACE", turn->bytes);
      samples.Add(turn->seconds);
      state.SetIterationTime(turn->seconds);
      shelfBytes += turn->bytes.size();
    }
    {
      PtyTerminal less(Program(disk, {"/usr/bin/less", "Vanto.txt"}));
      if (!less.WaitForText(6, "V A N T O")) return state.SkipWithError("less did not show the text");
      less.Settle(200);
      if (Contains(less.Output(), "not fully functional")) {
        return state.SkipWithError("the terminal database lacks xterm-16color");
      }
      const std::size_t mark = less.Output().size();
      less.Send(" ");
      less.Settle(200);
      if (!Contains(less.RowText(2), "He came with the flat")) return state.SkipWithError("less did not page");
      if (lessBytes == 0) Dump("less SPACE", std::string_view(less.Output()).substr(mark));
      lessBytes += less.Output().size() - mark;
    }
  }
  samples.Report(state);
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["shelf_bytes"] = static_cast<double>(shelfBytes) / iterations;
  state.counters["less_bytes"] = static_cast<double>(lessBytes) / iterations;
  state.counters["ratio"] = lessBytes == 0 ? 0 : static_cast<double>(shelfBytes) / static_cast<double>(lessBytes);
}

// The real shelf paging a generated document as its first collection: its
// peak memory on the menu, after the first page and after one SPACE, and
// the time to the first page and to the next one.
void ShelfPagerMemory(benchmark::State& state, std::string (bench::VerseDocuments::*document)()) {
  const std::string path = (Documents().*document)();
  Samples firstPage;
  Samples nextPage;
  long menuPeak = 0;
  long firstPeak = 0;
  long nextPeak = 0;
  for (auto _ : state) {
    MenuSession session(Colours::k16);
    if (!session.ready) return state.SkipWithError("the main menu did not show");
    std::filesystem::remove(session.disk.PathOf(FirstDocument()));
    std::filesystem::create_symlink(path, session.disk.PathOf(FirstDocument()));
    PtyTerminal& terminal = session.terminal;
    const MenuLayout& menu = *session.layout;
    menuPeak = std::max(menuPeak, session.Peak());
    const auto first = Respond(terminal, "1", [&] { return FirstPageOnScreen(terminal, menu); });
    if (!first) return state.SkipWithError("the first page did not show");
    firstPeak = std::max(firstPeak, session.Peak());
    const auto next = Respond(terminal, " ", [&] { return NextPageOnScreen(terminal); });
    if (!next) return state.SkipWithError("the next page did not show");
    nextPeak = std::max(nextPeak, session.Peak());
    firstPage.Add(first->seconds);
    nextPage.Add(next->seconds);
    state.SetIterationTime(first->seconds + next->seconds);
  }
  firstPage.Report(state, "first_");
  nextPage.Report(state, "next_");
  state.counters["menu_hwm_kib"] = static_cast<double>(menuPeak);
  state.counters["first_hwm_kib"] = static_cast<double>(firstPeak);
  state.counters["next_hwm_kib"] = static_cast<double>(nextPeak);
  state.counters["growth_kib"] = static_cast<double>(nextPeak - menuPeak);
}

// ---------------------------------------------------------------------------
// Sela

bool TitleOnScreen(const PtyTerminal& terminal) {
  return CursorAt(terminal, 79, 25) && Contains(terminal.RowText(23), "SELANTARA") &&
         Contains(terminal.RowText(24), "---------");
}

bool BlankRow(const PtyTerminal& terminal, int row) {
  return Cells(terminal, row, 1, 80) == std::string(80, ' ');
}

// Page 1 down to its last line; page 2 down to its blank last row.
bool FirstPoemOnScreen(const PtyTerminal& terminal) {
  return CursorAt(terminal, 1, 25) && Contains(terminal.RowText(3), "ONE") &&
         Contains(terminal.RowText(24), "(Marenza, July 1984)");
}
bool SecondPoemOnScreen(const PtyTerminal& terminal) {
  return CursorAt(terminal, 1, 25) && BlankRow(terminal, 24) && Contains(terminal.RowText(5), "TWO") &&
         Contains(terminal.RowText(22), "(Marenza, August 1984)");
}

// Start-up to the title screen, then the page turn from poem ONE to TWO.
void SelaStartUpAndPageTurn(benchmark::State& state) {
  ScratchDisk disk;
  Samples startUp;
  Samples pageTurn;
  std::size_t bytes = 0;
  long peak = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    PtyTerminal terminal(Program(disk, {disk.Path() + "/Sela"}));
    if (!terminal.PumpUntil([&] { return TitleOnScreen(terminal); })) {
      return state.SkipWithError("the title screen did not show");
    }
    const double seconds = Seconds(Clock::now() - start);
    startUp.Add(seconds);
    state.SetIterationTime(seconds);
    terminal.Settle(20);
    if (!Respond(terminal, " ", [&] { return FirstPoemOnScreen(terminal); })) {
      return state.SkipWithError("poem ONE did not show");
    }
    const auto turn = Respond(terminal, " ", [&] { return SecondPoemOnScreen(terminal); });
    if (!turn) return state.SkipWithError("poem TWO did not show");
    if (bytes == 0) Dump("page turn", turn->bytes);
    pageTurn.Add(turn->seconds);
    bytes += turn->bytes.size();
    peak = std::max(peak, bench::PeakKib(std::to_string(terminal.Pid())));
  }
  startUp.Report(state);
  pageTurn.Report(state, "turn_");
  state.counters["turn_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  ReportPeak(state, peak);
}

// ---------------------------------------------------------------------------
// Every page turn, beside less on the same text in the same terminal

// The bytes of each page turn, SPACE after SPACE, until `pages` pages have
// shown; `turned` tells that page `page` (from 2) is on the screen.
std::optional<std::vector<std::size_t>> TurnBytes(PtyTerminal& terminal, int pages,
                                                  const std::function<bool(int page)>& turned) {
  std::vector<std::size_t> bytes;
  for (int page = 2; page <= pages; ++page) {
    const auto turn = Respond(terminal, " ", [&] { return turned(page); });
    if (!turn) return std::nullopt;
    bytes.push_back(turn->bytes.size());
    Dump("turn to page " + std::to_string(page), turn->bytes);
  }
  return bytes;
}

// less with `arguments`, paged SPACE after SPACE: the bytes of each of
// `turns` turns; `shown(less, screen)` tells that screen `screen` (from 1)
// is on the terminal.
std::optional<std::vector<std::size_t>> LessTurnBytes(const ScratchDisk& disk, std::vector<std::string> arguments,
                                                      int turns,
                                                      const std::function<bool(const PtyTerminal&, int)>& shown) {
  arguments.insert(arguments.begin(), "/usr/bin/less");
  PtyTerminal less(Program(disk, arguments));
  if (!less.WaitFor([&] { return shown(less, 1); })) return std::nullopt;
  less.Settle(100);
  std::vector<std::size_t> bytes;
  for (int screen = 2; screen <= turns + 1; ++screen) {
    const std::size_t mark = less.Output().size();
    less.Send(" ");
    if (!less.WaitFor([&] { return shown(less, screen); })) return std::nullopt;
    less.Settle(50);
    bytes.push_back(less.Output().size() - mark);
    Dump("less turn to screen " + std::to_string(screen), std::string_view(less.Output()).substr(mark));
  }
  return bytes;
}

void ReportTurns(benchmark::State& state, const std::vector<std::size_t>& ours, const std::vector<std::size_t>& less) {
  if (std::getenv("POETRY_BENCH_DUMP") != nullptr) {
    for (std::size_t i = 0; i < ours.size() && i < less.size(); ++i) {
      std::fprintf(stderr, "turn %zu: %zu bytes, less %zu\n", i + 1, ours[i], less[i]);
    }
  }
  double worst = 0;
  std::size_t oursTotal = 0;
  std::size_t lessTotal = 0;
  int over = 0;
  for (std::size_t i = 0; i < ours.size() && i < less.size(); ++i) {
    worst = std::max(worst, static_cast<double>(ours[i]) / static_cast<double>(less[i]));
    oursTotal += ours[i];
    lessTotal += less[i];
    if (ours[i] > less[i]) ++over;
  }
  state.counters["turns"] = static_cast<double>(ours.size());
  state.counters["bytes"] = static_cast<double>(oursTotal) / static_cast<double>(ours.size());
  state.counters["less_bytes"] = static_cast<double>(lessTotal) / static_cast<double>(less.size());
  state.counters["worst_ratio"] = worst;  // at most 1 meets the aim on every turn
  state.counters["turns_over_less"] = over;
}

// A line with text on it, trimmed, as less shows it on its first row.
std::string Trimmed(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(line.substr(first, line.find_last_not_of(' ') - first + 1));
}

// Sela's 26 pages, 24 lines each, which is also one screen of less on 25
// rows: turn k of either shows page k + 1.
void SelaEveryPageTurnBesideLess(benchmark::State& state) {
  ScratchDisk disk;
  const auto& pages = viewer::SelantaraPages();
  std::string text;
  for (const viewer::Page& page : pages) {
    for (const std::string_view line : page) text += std::string(line) + "\n";
  }
  disk.Write("Selantara.txt", text);
  // The first row of each screen as less shows it: an empty first line
  // would match anything, so mark the screen by its first line with text.
  const auto markOf = [&](int page) {
    for (const std::string_view line : pages[static_cast<std::size_t>(page - 1)]) {
      if (!Trimmed(line).empty()) return Trimmed(line);
    }
    return std::string();
  };
  const auto lineRow = [&](int page) {
    int row = 1;
    for (const std::string_view line : pages[static_cast<std::size_t>(page - 1)]) {
      if (!Trimmed(line).empty()) return row;
      ++row;
    }
    return 1;
  };
  for (auto _ : state) {
    PtyTerminal terminal(Program(disk, {disk.Path() + "/Sela"}));
    if (!terminal.PumpUntil([&] { return TitleOnScreen(terminal); })) {
      return state.SkipWithError("the title screen did not show");
    }
    terminal.Settle(20);
    if (!Respond(terminal, " ", [&] { return CursorAt(terminal, 1, 25) && Contains(terminal.RowText(lineRow(1)), markOf(1)); })) {
      return state.SkipWithError("the first page did not show");
    }
    const auto ours = TurnBytes(terminal, static_cast<int>(pages.size()), [&](int page) {
      return CursorAt(terminal, 1, 25) && Contains(terminal.RowText(lineRow(page)), markOf(page));
    });
    if (!ours) return state.SkipWithError("a page did not show");
    // less's first row is the page's first line, empty or not: look for the
    // first line with text on its own row.
    const auto lessBytes = LessTurnBytes(disk, {"Selantara.txt"}, static_cast<int>(pages.size()) - 1,
                                         [&](const PtyTerminal& less, int page) {
                                           return Contains(less.RowText(lineRow(page)), markOf(page));
                                         });
    if (!lessBytes) return state.SkipWithError("less did not page");
    ReportTurns(state, *ours, *lessBytes);
    state.SetIterationTime(1);
  }
}

// The pager's turns through Vanto.doc, 23 lines a page, beside less's
// through the same lines.
void PagerEveryPageTurnBesideLess(benchmark::State& state) {
  ScratchDisk disk;
  const std::string text = WithLineFeeds(disk.Read(VantoDocument()));
  disk.Write("Vanto.txt", text);
  const std::vector<std::string> lines = LinesOf(text);
  // less stops a screen short of a last page it cannot fill.
  const int turns = static_cast<int>((lines.size() - 24) / 23);
  // A page is on the screen when its first line with text is on its row.
  const auto shown = [&](const PtyTerminal& terminal, int first, int perPage, int rowOffset) {
    for (int i = 0; i < perPage && first + i < static_cast<int>(lines.size()); ++i) {
      const std::string mark = Trimmed(lines[static_cast<std::size_t>(first) + static_cast<std::size_t>(i)]);
      if (!mark.empty()) return Contains(terminal.RowText(rowOffset + i), mark);
    }
    return true;
  };
  for (auto _ : state) {
    MenuSession session(Colours::k16);
    if (!OpenVanto(session)) return state.SkipWithError("the first page of Vanto did not show");
    PtyTerminal& terminal = session.terminal;
    terminal.Settle(20);
    const auto ours = TurnBytes(terminal, turns + 1, [&](int page) {
      return CursorAt(terminal, 2, 24) && shown(terminal, (page - 1) * 23, 23, 2);
    });
    if (!ours) return state.SkipWithError("a page did not show");
    // -z23: less too moves on 23 lines a SPACE, so each turn shows the same text.
    const auto lessBytes = LessTurnBytes(disk, {"-z23", "Vanto.txt"}, turns, [&](const PtyTerminal& less, int screen) {
      return shown(less, (screen - 1) * 23, 24, 1);
    });
    if (!lessBytes) return state.SkipWithError("less did not page");
    ReportTurns(state, *ours, *lessBytes);
    state.SetIterationTime(1);
  }
}

// Memory that each reader costs the machine: 200 readers at once, each with
// a document open, in shelf and in less; the proportional set size (private
// pages whole, shared ones divided among the sharers) per reader.
void MemoryPerReaderBesideLess(benchmark::State& state) {
  constexpr int kReaders = 200;
  ScratchDisk disk;
  disk.Write("Vanto.txt", WithLineFeeds(disk.Read(VantoDocument())));
  const auto average = [](const std::vector<std::unique_ptr<PtyTerminal>>& readers) {
    double total = 0;
    for (const auto& reader : readers) total += static_cast<double>(bench::ProportionalKib(std::to_string(reader->Pid())));
    return total / static_cast<double>(readers.size());
  };
  for (auto _ : state) {
    double shelfKib = 0;
    double lessKib = 0;
    {
      std::vector<std::unique_ptr<PtyTerminal>> readers;
      for (int i = 0; i < kReaders; ++i) {
        readers.push_back(std::make_unique<PtyTerminal>(Shelf(disk)));
        PtyTerminal& terminal = *readers.back();
        if (!terminal.WaitFor([&] { return MenuOnScreen(terminal); })) return state.SkipWithError("no menu");
        terminal.Send("4");
        if (!terminal.WaitFor([&] { return Contains(terminal.RowText(7), "V A N T O"); })) {
          return state.SkipWithError("no document");
        }
      }
      shelfKib = average(readers);
    }
    {
      std::vector<std::unique_ptr<PtyTerminal>> readers;
      for (int i = 0; i < kReaders; ++i) {
        readers.push_back(std::make_unique<PtyTerminal>(Program(disk, {"/usr/bin/less", "Vanto.txt"})));
        PtyTerminal& terminal = *readers.back();
        if (!terminal.WaitFor([&] { return Contains(terminal.RowText(6), "V A N T O"); })) {
          return state.SkipWithError("less did not show the text");
        }
      }
      lessKib = average(readers);
    }
    state.counters["readers"] = kReaders;
    state.counters["shelf_pss_kib"] = shelfKib;
    state.counters["less_pss_kib"] = lessKib;
    state.counters["ratio"] = shelfKib / lessKib;  // at most 1 meets the aim
    state.SetIterationTime(1);
  }
}

// ---------------------------------------------------------------------------
// A slow line, beside less

// `options` on a line of `bitsPerSecond`: the speed set on it and its
// output read no faster than such a line drains.
PtyTerminal::Options OnASlowLine(PtyTerminal::Options options, int bitsPerSecond) {
  options.lineSpeed = bitsPerSecond;
  options.drainBitsPerSecond = bitsPerSecond;
  return options;
}

// Whether `lines[first...]`, `count` of them, are on the screen from row
// `row` on: their first and their last line with text on their rows.
bool LinesShown(const PtyTerminal& terminal, const std::vector<std::string>& lines, int first, int count, int row) {
  int firstText = -1;
  int lastText = -1;
  for (int i = 0; i < count && first + i < static_cast<int>(lines.size()); ++i) {
    if (Trimmed(lines[static_cast<std::size_t>(first + i)]).empty()) continue;
    if (firstText < 0) firstText = i;
    lastText = i;
  }
  if (firstText < 0) return true;
  return Contains(terminal.RowText(row + firstText), Trimmed(lines[static_cast<std::size_t>(first + firstText)])) &&
         Contains(terminal.RowText(row + lastText), Trimmed(lines[static_cast<std::size_t>(first + lastText)]));
}

// Three SPACEs 50 ms apart, the line draining meanwhile: the seconds from
// the last until `settled` holds.
std::optional<double> ThreeSpacesOnASlowLine(PtyTerminal& terminal, const std::function<bool()>& settled) {
  for (int key = 0; key < 3; ++key) {
    if (key > 0) terminal.PumpUntil([] { return false; }, 50);
    terminal.Send(" ");
  }
  const Clock::time_point last = Clock::now();
  if (!terminal.PumpUntil(settled, 60000)) return std::nullopt;
  return Seconds(Clock::now() - last);
}

void ReportSlowLine(benchmark::State& state, double ours, double less) {
  state.SetIterationTime(ours);
  state.counters["settle_ms"] = ours * 1000;
  state.counters["less_settle_ms"] = less * 1000;
  state.counters["ratio"] = ours / less;
}

// Sela from page 1 to page 4 by three SPACEs, and less over the same pages.
void SelaOnASlowLine(benchmark::State& state, int bitsPerSecond) {
  ScratchDisk disk;
  std::vector<std::string> lines;
  std::string text;
  for (const viewer::Page& page : viewer::SelantaraPages()) {
    for (const std::string_view line : page) {
      lines.emplace_back(line);
      text += std::string(line) + "\n";
    }
  }
  disk.Write("Selantara.txt", text);
  constexpr int kPageLines = 24;
  const auto page = [&](const PtyTerminal& terminal, int number) {
    return LinesShown(terminal, lines, (number - 1) * kPageLines, kPageLines, 1);
  };
  for (auto _ : state) {
    PtyTerminal terminal(OnASlowLine(Program(disk, {disk.Path() + "/Sela"}), bitsPerSecond));
    if (!terminal.PumpUntil([&] { return TitleOnScreen(terminal); }, 60000)) {
      return state.SkipWithError("the title screen did not show");
    }
    terminal.Settle(200);
    terminal.Send(" ");
    if (!terminal.PumpUntil([&] { return CursorAt(terminal, 1, 25) && page(terminal, 1); }, 60000)) {
      return state.SkipWithError("the first page did not show");
    }
    terminal.Settle(200);
    const auto ours = ThreeSpacesOnASlowLine(terminal, [&] { return CursorAt(terminal, 1, 25) && page(terminal, 4); });
    if (!ours) return state.SkipWithError("page 4 did not show");

    PtyTerminal less(OnASlowLine(Program(disk, {"/usr/bin/less", "Selantara.txt"}), bitsPerSecond));
    if (!less.PumpUntil([&] { return page(less, 1); }, 60000)) return state.SkipWithError("less did not show the text");
    less.Settle(200);
    const auto theirs = ThreeSpacesOnASlowLine(less, [&] { return page(less, 4); });
    if (!theirs) return state.SkipWithError("less did not page");
    ReportSlowLine(state, *ours, *theirs);
  }
}

// The pager from Vanto's first page to its fourth by three SPACEs, and less
// over the same lines, 23 a SPACE.
void PagerOnASlowLine(benchmark::State& state, int bitsPerSecond) {
  ScratchDisk disk;
  const std::string text = WithLineFeeds(disk.Read(VantoDocument()));
  disk.Write("Vanto.txt", text);
  const std::vector<std::string> lines = LinesOf(text);
  constexpr int kPageLines = 23;
  for (auto _ : state) {
    PtyTerminal terminal(OnASlowLine(Shelf(disk), bitsPerSecond));
    if (!terminal.PumpUntil([&] { return MenuOnScreen(terminal); }, 60000)) return state.SkipWithError("no menu");
    terminal.Settle(200);
    const MenuLayout menu(terminal);
    terminal.Send("4");
    if (!terminal.PumpUntil([&] { return FirstPageOnScreen(terminal, menu); }, 60000)) {
      return state.SkipWithError("the first page of Vanto did not show");
    }
    terminal.Settle(200);
    const auto ours = ThreeSpacesOnASlowLine(terminal, [&] {
      return CursorAt(terminal, 2, 24) && LinesShown(terminal, lines, 3 * kPageLines, kPageLines, 2);
    });
    if (!ours) return state.SkipWithError("page 4 did not show");

    PtyTerminal less(OnASlowLine(Program(disk, {"/usr/bin/less", "-z23", "Vanto.txt"}), bitsPerSecond));
    if (!less.PumpUntil([&] { return LinesShown(less, lines, 0, 24, 1); }, 60000)) {
      return state.SkipWithError("less did not show the text");
    }
    less.Settle(200);
    const auto theirs = ThreeSpacesOnASlowLine(less, [&] { return LinesShown(less, lines, 3 * kPageLines, 24, 1); });
    if (!theirs) return state.SkipWithError("less did not page");
    ReportSlowLine(state, *ours, *theirs);
  }
}


// ---------------------------------------------------------------------------
// Processor time per frame, beside less and dialog
//
// The time the program's threads ran on a processor (bench/ProcessCpu.h),
// from the moment its first screen has settled to the end of the last
// interaction, divided by the frames it drew: SPACE after SPACE in the
// pager beside `less -z23` on the same lines, in Sela beside `less -z24` on
// Sela's pages, Down and Up on the main menu beside dialog's menu of the
// same seven lines; and the time until the first screen has settled,
// beside less's. In an 80 x 25 and a 200 x 60 terminal, TERM=xterm-256color.

struct TerminalSize {
  int columns;
  int rows;
  // Where the screen's first cell lies, less one: the screen sits in the middle.
  int Left() const { return (columns - 80) / 2; }
  int Top() const { return (rows - 25) / 2; }
};

PtyTerminal::Options InTerminal(const ScratchDisk& disk, const std::vector<std::string>& command, TerminalSize size) {
  PtyTerminal::Options options = Program(disk, command);
  options.environment["TERM"] = "xterm-256color";
  options.columns = size.columns;
  options.rows = size.rows;
  return options;
}

double ProcessorSeconds(const PtyTerminal& terminal) { return bench::CpuSeconds(std::to_string(terminal.Pid())); }

// Each program's processor times over the iterations, reported as their
// medians; the last program is the one the others are measured against.
class ProcessorTimes {
 public:
  explicit ProcessorTimes(std::vector<std::string> names) : names_(std::move(names)), samples_(names_.size()) {}
  void Add(std::size_t program, double seconds) { samples_[program].Add(seconds); }
  void Report(benchmark::State& state) const {
    const double against = samples_.back().MedianUs();
    state.counters[names_.back() + "_us"] = against;
    for (std::size_t i = 0; i + 1 < names_.size(); ++i) {
      state.counters[names_[i] + "_us"] = samples_[i].MedianUs();
      // At most 1 meets the aim.
      state.counters[names_[i] + "_ratio"] = samples_[i].MedianUs() / against;
    }
  }

 private:
  std::vector<std::string> names_;
  std::vector<Samples> samples_;
};

// Sends `key` and waits for `shown`, then for the program to fall silent.
bool Interact(PtyTerminal& terminal, std::string_view key, const std::function<bool()>& shown) {
  terminal.Send(key);
  if (!terminal.WaitFor(shown)) return false;
  terminal.Settle(10);
  return true;
}

// The processor time of `frames` interactions, each of which `interact`
// makes; nullopt when one of them did not show.
std::optional<double> PerFrame(const PtyTerminal& terminal, int frames, const std::function<bool(int frame)>& interact) {
  const double before = ProcessorSeconds(terminal);
  for (int frame = 1; frame <= frames; ++frame) {
    if (!interact(frame)) return std::nullopt;
  }
  const double after = ProcessorSeconds(terminal);
  if (before < 0 || after < 0) return std::nullopt;
  return (after - before) / frames;
}

bool MenuOnScreenAt(const PtyTerminal& terminal, TerminalSize size) {
  return CursorAt(terminal, 38 + size.Left(), 20 + size.Top()) &&
         Contains(terminal.RowText(24 + size.Top()), "F3-NOTICE  ESC-Exit") &&
         Contains(terminal.RowText(2 + size.Top()), "MAIN MENU");
}

bool SelaTitleAt(const PtyTerminal& terminal, TerminalSize size) {
  return CursorAt(terminal, 79 + size.Left(), 25 + size.Top()) &&
         Contains(terminal.RowText(23 + size.Top()), "SELANTARA");
}

// The lines of Vanto.doc, as less reads them from Vanto.txt.
std::vector<std::string> VantoLines(ScratchDisk& disk) {
  const std::string text = WithLineFeeds(disk.Read(VantoDocument()));
  disk.Write("Vanto.txt", text);
  return LinesOf(text);
}

// The processor time of less per page turn of `file` by `pageLines`
// (-z), `turns` times; nullopt when it does not show the pages.
std::optional<double> LessTurns(ScratchDisk& disk, const std::string& file, const std::vector<std::string>& lines,
                                int pageLines, int turns, TerminalSize size) {
  PtyTerminal less(InTerminal(disk, {"/usr/bin/less", "-z" + std::to_string(pageLines), file}, size));
  const auto screen = [&](int turn) { return LinesShown(less, lines, turn * pageLines, size.rows - 1, 1); };
  if (!less.WaitFor([&] { return screen(0); })) return std::nullopt;
  less.Settle(20);
  return PerFrame(less, turns, [&](int turn) { return Interact(less, " ", [&] { return screen(turn); }); });
}

// How a program shows pages of `lines`: `pageLines` a page from `firstRow`
// of the screen, the cursor left at (cursorColumn, cursorRow); `open`
// brings it from its start to page 1, `page(n)` telling whether page n shows.
struct Paging {
  std::string program;
  std::vector<std::string> lines;
  int pageLines = 0;
  int firstRow = 0;
  int cursorColumn = 0;
  int cursorRow = 0;
  std::function<bool(PtyTerminal&, const std::function<bool(int)>& page)> open;
};

// The processor time per page turn of the program and of less on the same
// text (`file`, written to the disk), as many turns as less makes before
// its last page on the screen of that size.
void TurnsBesideLess(benchmark::State& state, TerminalSize size, ScratchDisk& disk, const std::string& file,
                     const Paging& paging) {
  const int lines = static_cast<int>(paging.lines.size());
  const int turns = (lines - (size.rows - 1)) / paging.pageLines;
  ProcessorTimes times({paging.program, "less"});
  for (auto _ : state) {
    PtyTerminal ours(InTerminal(disk, {disk.Path() + "/" + paging.program}, size));
    const auto page = [&](int number) {
      return CursorAt(ours, paging.cursorColumn + size.Left(), paging.cursorRow + size.Top()) &&
             LinesShown(ours, paging.lines, (number - 1) * paging.pageLines, paging.pageLines,
                        paging.firstRow + size.Top());
    };
    if (!paging.open(ours, page)) return state.SkipWithError("the first page did not show");
    const auto mine = PerFrame(ours, turns, [&](int turn) { return Interact(ours, " ", [&] { return page(turn + 1); }); });
    if (!mine) return state.SkipWithError("a page did not show");
    const auto theirs = LessTurns(disk, file, paging.lines, paging.pageLines, turns, size);
    if (!theirs) return state.SkipWithError("less did not page");
    times.Add(0, *mine);
    times.Add(1, *theirs);
    state.SetIterationTime(*mine);
  }
  state.counters["frames"] = turns;
  times.Report(state);
}

void CpuPagerTurnBesideLess(benchmark::State& state, TerminalSize size) {
  ScratchDisk disk;
  Paging paging{"shelf", VantoLines(disk), 23, 2, 2, 24, nullptr};
  paging.open = [size](PtyTerminal& shelf, const std::function<bool(int)>& page) {
    return shelf.WaitFor([&] { return MenuOnScreenAt(shelf, size); }) && Interact(shelf, "4", [&] { return page(1); });
  };
  TurnsBesideLess(state, size, disk, "Vanto.txt", paging);
}

void CpuSelaTurnBesideLess(benchmark::State& state, TerminalSize size) {
  ScratchDisk disk;
  Paging paging{"Sela", {}, 24, 1, 1, 25, nullptr};
  std::string text;
  for (const viewer::Page& page : viewer::SelantaraPages()) {
    for (const std::string_view line : page) {
      paging.lines.emplace_back(line);
      text += std::string(line) + "\n";
    }
  }
  disk.Write("Selantara.txt", text);
  paging.open = [size](PtyTerminal& sela, const std::function<bool(int)>& page) {
    if (!sela.WaitFor([&] { return SelaTitleAt(sela, size); })) return false;
    sela.Settle(20);
    return Interact(sela, " ", [&] { return page(1); });
  };
  TurnsBesideLess(state, size, disk, "Selantara.txt", paging);
}

// Where `text` first stands on the terminal, cell by cell; nullopt when nowhere.
std::optional<std::pair<int, int>> Find(const PtyTerminal& terminal, std::string_view text, int columns, int rows) {
  for (int row = 1; row <= rows; ++row) {
    if (!Contains(terminal.RowText(row), text)) continue;
    for (int column = 1; column + static_cast<int>(text.size()) - 1 <= columns; ++column) {
      if (Cells(terminal, row, column, column + static_cast<int>(text.size()) - 1) == text) return std::make_pair(column, row);
    }
  }
  return std::nullopt;
}

// Down to entry 2 and Up to entry 1, again and again: each key a frame.
void CpuMenuDownBesideDialog(benchmark::State& state, TerminalSize size) {
  constexpr int kFrames = 60;
  ScratchDisk disk;
  std::vector<std::string> dialog = {"/usr/bin/dialog", "--menu", "Select by number or use arrow keys.", "20", "50", "7"};
  for (const menu::Collection& collection : menu::kCollections) {
    const std::string_view label = collection.label;
    dialog.emplace_back(label.substr(0, label.find('.')));
    dialog.emplace_back(label.substr(label.find(' ') + 1));
  }
  ProcessorTimes times({"shelf", "dialog"});
  for (auto _ : state) {
    PtyTerminal shelf(InTerminal(disk, {disk.Path() + "/shelf"}, size));
    if (!shelf.WaitFor([&] { return MenuOnScreenAt(shelf, size); })) return state.SkipWithError("no menu");
    shelf.Settle(20);
    const auto entryCell = [&](int entry) {
      return shelf.CellAt(menu::kEntryColumn + size.Left(), menu::EntryRow(entry) + size.Top());
    };
    const e2e::Colour highlight = entryCell(1).background;
    const auto ours = PerFrame(shelf, kFrames, [&](int frame) {
      const int entry = frame % 2 == 1 ? 2 : 1;
      return Interact(shelf, entry == 2 ? kDown : kUp, [&] {
        return CursorAt(shelf, 38 + size.Left(), 20 + size.Top()) && entryCell(entry).background == highlight &&
               !(entryCell(3 - entry).background == highlight);
      });
    });
    if (!ours) return state.SkipWithError("the highlight did not move");

    PtyTerminal other(InTerminal(disk, dialog, size));
    std::optional<std::pair<int, int>> first;
    std::optional<std::pair<int, int>> second;
    if (!other.WaitFor([&] {
          first = Find(other, "Aldoria", size.columns, size.rows);
          second = Find(other, "Lumeris1", size.columns, size.rows);
          return first && second;
        })) {
      return state.SkipWithError("dialog did not show its menu");
    }
    other.Settle(20);
    const auto itemCell = [&](int entry) {
      const auto& [column, row] = entry == 1 ? *first : *second;
      return other.CellAt(column, row);
    };
    const e2e::Colour selected = itemCell(1).background;
    const auto theirs = PerFrame(other, kFrames, [&](int frame) {
      const int entry = frame % 2 == 1 ? 2 : 1;
      // Application cursor keys, as the terminal sends them in dialog's keypad mode.
      return Interact(other, entry == 2 ? "\x1bOB" : "\x1bOA", [&] {
        return itemCell(entry).background == selected && !(itemCell(3 - entry).background == selected);
      });
    });
    if (!theirs) return state.SkipWithError("dialog's highlight did not move");
    times.Add(0, *ours);
    times.Add(1, *theirs);
    state.SetIterationTime(*ours);
  }
  state.counters["frames"] = kFrames;
  times.Report(state);
}

// The processor time from the start to the first screen, settled.
std::optional<double> StartUp(const PtyTerminal::Options& options, const std::function<bool(const PtyTerminal&)>& shown) {
  PtyTerminal terminal(options);
  if (!terminal.WaitFor([&] { return shown(terminal); })) return std::nullopt;
  terminal.Settle(20);
  const double seconds = ProcessorSeconds(terminal);
  if (seconds < 0) return std::nullopt;
  return seconds;
}

void CpuStartUpBesideLess(benchmark::State& state, TerminalSize size) {
  ScratchDisk disk;
  const std::vector<std::string> lines = VantoLines(disk);
  ProcessorTimes times({"shelf", "Sela", "less"});
  for (auto _ : state) {
    const auto shelf = StartUp(InTerminal(disk, {disk.Path() + "/shelf"}, size),
                               [&](const PtyTerminal& terminal) { return MenuOnScreenAt(terminal, size); });
    const auto sela = StartUp(InTerminal(disk, {disk.Path() + "/Sela"}, size),
                              [&](const PtyTerminal& terminal) { return SelaTitleAt(terminal, size); });
    const auto less = StartUp(InTerminal(disk, {"/usr/bin/less", "Vanto.txt"}, size), [&](const PtyTerminal& terminal) {
      return LinesShown(terminal, lines, 0, size.rows - 1, 1);
    });
    if (!shelf || !sela || !less) return state.SkipWithError("a first screen did not show");
    times.Add(0, *shelf);
    times.Add(1, *sela);
    times.Add(2, *less);
    state.SetIterationTime(*shelf);
  }
  times.Report(state);
}

}  // namespace

int main(int argc, char** argv) {
  const auto timed = [](benchmark::internal::Benchmark* benchmark, int iterations) {
    benchmark->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(iterations);
  };
  timed(benchmark::RegisterBenchmark("Shelf/StartUp", ShelfStartUp), 40);
  timed(benchmark::RegisterBenchmark("Shelf/Down/16", ShelfDown, Colours::k16), 200);
  timed(benchmark::RegisterBenchmark("Shelf/Down/truecolour", ShelfDown, Colours::kTrueColour), 200);
  timed(benchmark::RegisterBenchmark("Shelf/SixDowns", ShelfSixDowns), 200);
  timed(benchmark::RegisterBenchmark("Shelf/Help", ShelfHelp), 100);
  timed(benchmark::RegisterBenchmark("Shelf/ExitQuestion", ShelfExitQuestion), 100);
  timed(benchmark::RegisterBenchmark("Pager/PageTurnBesideLess", PageTurnBesideLess), 10);
  timed(benchmark::RegisterBenchmark("Pager/Memory/small", ShelfPagerMemory, &bench::VerseDocuments::Small), 10);
  timed(benchmark::RegisterBenchmark("Pager/Memory/huge", ShelfPagerMemory, &bench::VerseDocuments::Huge), 10);
  timed(benchmark::RegisterBenchmark("Pager/Memory/long_line", ShelfPagerMemory, &bench::VerseDocuments::LongLine),
        10);
  timed(benchmark::RegisterBenchmark("Sela/StartUpAndPageTurn", SelaStartUpAndPageTurn), 40);
  timed(benchmark::RegisterBenchmark("BesideLess/SelaEveryPageTurn", SelaEveryPageTurnBesideLess), 1);
  timed(benchmark::RegisterBenchmark("BesideLess/PagerEveryPageTurn", PagerEveryPageTurnBesideLess), 1);
  timed(benchmark::RegisterBenchmark("BesideLess/MemoryPerReader", MemoryPerReaderBesideLess), 1);
  for (const int bitsPerSecond : {9600, 56000}) {
    const std::string speed = std::to_string(bitsPerSecond);
    timed(benchmark::RegisterBenchmark(("SlowLine/Sela/" + speed).c_str(), SelaOnASlowLine, bitsPerSecond), 1);
    timed(benchmark::RegisterBenchmark(("SlowLine/Pager/" + speed).c_str(), PagerOnASlowLine, bitsPerSecond), 1);
  }
  for (const TerminalSize size : {TerminalSize{80, 25}, TerminalSize{200, 60}}) {
    const std::string name = std::to_string(size.columns) + "x" + std::to_string(size.rows);
    timed(benchmark::RegisterBenchmark(("Cpu/StartUp/" + name).c_str(), CpuStartUpBesideLess, size), 20);
    timed(benchmark::RegisterBenchmark(("Cpu/PagerTurn/" + name).c_str(), CpuPagerTurnBesideLess, size), 5);
    timed(benchmark::RegisterBenchmark(("Cpu/SelaTurn/" + name).c_str(), CpuSelaTurnBesideLess, size), 5);
    timed(benchmark::RegisterBenchmark(("Cpu/MenuDown/" + name).c_str(), CpuMenuDownBesideDialog, size), 5);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Documents().Remove();
  return 0;
}
