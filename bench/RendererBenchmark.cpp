// What the renderer writes to the terminal and how long it takes, at each
// colour depth, for three kinds of frame on the real main menu, drawn by the
// menu program's own DrawMainMenu and RunMenuKeys on a scripted console:
//
//   WholeScreen      a fresh renderer draws the whole menu (title bar with
//                    the date, menu box with the seven entries, key bar);
//   HighlightMove    one Down key: the key loop redraws entries 1, 2 and 3
//                    and only two labels change background (white on red to
//                    white on black and back); the cursor waits at (38, 20)
//                    in the choice field before and after;
//   UnchangedScreen  the same frame again, which must write nothing.
//
// The baseline for HighlightMove is the cheapest possible writer for the
// same change (LeastFrame below): every changed cell and nothing else, each
// run reached by the shortest cursor move any terminal knows, one SGR of the
// fewest bytes wherever the colour changes, the glyphs. `least_bytes` is
// that writer's count and `ratio` is bytes / least_bytes; the aim is at most
// 1.1 at every depth. The frames alternate, so each iteration is a real
// change in which the terminal's colour state carries over from the frame
// before; `first_bytes` and `first_least` are the first move right after
// the whole menu was drawn.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/Codes.h"
#include "console/Console.h"
#include "console/ScreenBuffer.h"
#include "console/CodePage437.h"
#include "console/terminal/ColourDepth.h"
#include "console/terminal/Renderer.h"
#include "menu/Shelf.h"
#include "tests/support/ScriptedDevice.h"

namespace {

using console::ColourDepth;
using console::Renderer;
using console::ScreenBuffer;

constexpr int kCursorX = 38;  // the menu's choice field, where the cursor waits
constexpr int kCursorY = 20;

// A clock that always tells Monday the 3rd of September 1990.
class FixedDate : public menu::MenuPlatform {
 public:
  menu::CalendarDate Today() override { return {1990, 9, 3, 1}; }
  void StartProgram(std::string_view) override {}
};

// The real main menu as the menu program draws it (DrawMainMenu) on a
// scripted console, with entry 1 highlighted; after `downs` Down keys
// through its own key loop (RunMenuKeys), the highlight has moved on.
ScreenBuffer MainMenu(int downs) {
  testing_support::ScriptedDevice device;
  console::Console console(device);
  FixedDate platform;
  menu::Shelf shelf(console, platform);
  shelf.Windows().InitWindows();
  shelf.DrawMainMenu();
  for (int i = 0; i < downs; ++i) device.TypeExtended(console::keys::kDown);
  try {
    shelf.RunMenuKeys();
  } catch (const testing_support::ScriptExhausted&) {
    // waiting for the next key, with the frame drawn
  }
  return console.Screen();
}

const char* DepthName(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kTrueColour: return "truecolour";
    case ColourDepth::k256: return "256";
    case ColourDepth::k16: return "16";
    case ColourDepth::k8: return "8";
    case ColourDepth::kMonochrome: return "monochrome";
  }
  return "?";
}

// ---------------------------------------------------------------------------
// The cheapest possible writer, to measure the renderer against.

std::size_t Digits(int number) { return number >= 100 ? 3 : number >= 10 ? 2 : 1; }

// CUU, CUD, CUF or CUB over `distance` cells (a count of 1 is left out).
std::size_t RelativeMove(int distance) { return distance == 1 ? 3 : 3 + Digits(distance); }

// The shortest cursor motion from (fromX, fromY) to (x, y) among the moves
// every terminal knows: CUP, CHA, VPA, the four relative moves, CR, BS and
// LF (output processing is off, so LF only moves down). Trailing parameters
// of 1 are left out, as ECMA-48 allows.
std::size_t LeastMove(int fromX, int fromY, int x, int y) {
  if (fromX == x && fromY == y) return 0;
  std::size_t vertical = 0;
  if (y != fromY) {
    vertical = std::min(RelativeMove(std::abs(y - fromY)), 3 + (y == 1 ? 0 : Digits(y)));
    if (y > fromY) vertical = std::min(vertical, static_cast<std::size_t>(y - fromY));
  }
  std::size_t horizontal = 0;
  if (x != fromX) {
    horizontal = std::min(RelativeMove(std::abs(x - fromX)), 3 + (x == 1 ? 0 : Digits(x)));
    horizontal = std::min(horizontal, 1 + (x == 1 ? 0 : RelativeMove(x - 1)));
    if (x < fromX) horizontal = std::min(horizontal, static_cast<std::size_t>(fromX - x));
  }
  const std::size_t position = x == 1 ? 3 + (y == 1 ? 0 : Digits(y)) : 4 + Digits(y) + Digits(x);
  return std::min(position, vertical + horizontal);
}

// The SGR parameter for a colour in the form of this depth: the same colour
// as the renderer shows, never a shorter code for a different one.
std::string ColourParameter(ColourDepth depth, bool foreground, int colour) {
  switch (depth) {
    case ColourDepth::kTrueColour: {
      const console::Rgb rgb = console::CgaColour(colour);
      return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(rgb.red) + ';' +
             std::to_string(rgb.green) + ';' + std::to_string(rgb.blue);
    }
    case ColourDepth::k256:
      return std::string(foreground ? "38;5;" : "48;5;") + std::to_string(console::Nearest256Colour(colour));
    case ColourDepth::k16:
      return std::to_string((foreground ? (colour >= 8 ? 90 : 30) : 40) + console::AnsiColour(colour));
    case ColourDepth::k8:
      return std::to_string((foreground ? 30 : 40) + console::AnsiColour(colour));
    case ColourDepth::kMonochrome:
      break;
  }
  return {};
}

std::size_t SgrLength(const std::vector<std::string>& parameters) {
  std::size_t length = 3;  // ESC [ ... m
  for (const std::string& parameter : parameters) length += parameter.size();
  return length + parameters.size() - 1;
}

// The shortest SGR from one style to another: only what differs, or a reset
// followed by everything that is on.
std::size_t LeastSgr(ColourDepth depth, const Renderer::Style& from, const Renderer::Style& to) {
  if (from == to) return 0;
  std::vector<std::string> changes;
  std::vector<std::string> fromReset = {"0"};
  if (to.bold) fromReset.push_back("1");
  if (to.blink) fromReset.push_back("5");
  if (to.reverse) fromReset.push_back("7");
  if (to.foreground >= 0) fromReset.push_back(ColourParameter(depth, true, to.foreground));
  if (to.background >= 0) fromReset.push_back(ColourParameter(depth, false, to.background));
  if (to.bold != from.bold) changes.push_back(to.bold ? "1" : "22");
  if (to.blink != from.blink) changes.push_back(to.blink ? "5" : "25");
  if (to.reverse != from.reverse) changes.push_back(to.reverse ? "7" : "27");
  if (to.foreground != from.foreground) {
    changes.push_back(to.foreground < 0 ? "39" : ColourParameter(depth, true, to.foreground));
  }
  if (to.background != from.background) {
    changes.push_back(to.background < 0 ? "49" : ColourParameter(depth, false, to.background));
  }
  return std::min(SgrLength(changes), SgrLength(fromReset));
}

// The terminal as the cheapest writer leaves it: cursor and colour state.
struct Terminal {
  int x = 1;
  int y = 1;
  Renderer::Style style;
};

// The least bytes that bring `terminal` from showing `from` to showing `to`
// with the cursor at (cursorX, cursorY): each run of changed cells reached by
// the shortest move, a colour change wherever the style differs from the
// terminal's, the glyphs. Runs are written in reading order; for changes as
// far apart as the menu's entries no other order or rewrite of unchanged
// cells between them is shorter. Changes must stay out of the last column.
std::size_t LeastFrame(ColourDepth depth, const ScreenBuffer& from, const ScreenBuffer& to, int cursorX,
                       int cursorY, Terminal& terminal) {
  const Renderer styles(depth);
  std::size_t bytes = 0;
  for (int y = 1; y <= console::kScreenHeight; ++y) {
    for (int x = 1; x < console::kScreenWidth; ++x) {
      if (from.Character(x, y) == to.Character(x, y) && from.Attribute(x, y) == to.Attribute(x, y)) continue;
      bytes += LeastMove(terminal.x, terminal.y, x, y);
      const Renderer::Style style = styles.StyleOf(to.Attribute(x, y));
      bytes += LeastSgr(depth, terminal.style, style);
      bytes += console::Utf8Glyph(to.Character(x, y)).size();
      terminal = {x + 1, y, style};
    }
  }
  bytes += LeastMove(terminal.x, terminal.y, cursorX, cursorY);
  terminal.x = cursorX;
  terminal.y = cursorY;
  return bytes;
}

// ---------------------------------------------------------------------------

void WholeScreen(benchmark::State& state, ColourDepth depth) {
  const ScreenBuffer menu = MainMenu(0);
  std::string out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    Renderer renderer(depth);
    renderer.Render(menu, kCursorX, kCursorY, out);
    benchmark::DoNotOptimize(out.data());
    bytes += out.size();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void HighlightMove(benchmark::State& state, ColourDepth depth) {
  const ScreenBuffer first = MainMenu(0);
  const ScreenBuffer second = MainMenu(1);
  const ScreenBuffer* const frames[2] = {&second, &first};

  Renderer renderer(depth);
  std::string out;
  renderer.Render(first, kCursorX, kCursorY, out);
  // The cheapest writer drew the same whole menu: its colour state is that
  // of the last cell, the bottom-right one.
  const std::uint8_t lastDrawn = first.Attribute(console::kScreenWidth, console::kScreenHeight);
  Terminal terminal{kCursorX, kCursorY, renderer.StyleOf(lastDrawn)};

  out.clear();
  renderer.Render(second, kCursorX, kCursorY, out);
  const std::size_t firstBytes = out.size();
  const std::size_t firstLeast = LeastFrame(depth, first, second, kCursorX, kCursorY, terminal);
  out.clear();
  renderer.Render(first, kCursorX, kCursorY, out);
  // From here on both alternate between the same two states.
  const std::size_t leastBack = LeastFrame(depth, second, first, kCursorX, kCursorY, terminal);
  const std::size_t leastOn = LeastFrame(depth, first, second, kCursorX, kCursorY, terminal);

  std::size_t bytes = 0;
  std::size_t least = 0;
  std::size_t frame = 0;
  for (auto _ : state) {
    out.clear();
    renderer.Render(*frames[frame & 1], kCursorX, kCursorY, out);
    benchmark::DoNotOptimize(out.data());
    bytes += out.size();
    least += (frame & 1) == 0 ? leastOn : leastBack;
    ++frame;
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["least_bytes"] =
      benchmark::Counter(static_cast<double>(least), benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = least == 0 ? 0.0 : static_cast<double>(bytes) / static_cast<double>(least);
  state.counters["first_bytes"] = static_cast<double>(firstBytes);
  state.counters["first_least"] = static_cast<double>(firstLeast);
}

void UnchangedScreen(benchmark::State& state, ColourDepth depth) {
  const ScreenBuffer menu = MainMenu(0);
  Renderer renderer(depth);
  std::string out;
  renderer.Render(menu, kCursorX, kCursorY, out);
  std::size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    renderer.Render(menu, kCursorX, kCursorY, out);
    benchmark::DoNotOptimize(out.data());
    bytes += out.size();
  }
  if (bytes != 0) state.SkipWithError("an unchanged frame wrote bytes");
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr ColourDepth kDepths[] = {ColourDepth::kTrueColour, ColourDepth::k256, ColourDepth::k16, ColourDepth::k8,
                                     ColourDepth::kMonochrome};
  for (const ColourDepth depth : kDepths) {
    const std::string name = DepthName(depth);
    benchmark::RegisterBenchmark(("WholeScreen/" + name).c_str(), WholeScreen, depth);
    benchmark::RegisterBenchmark(("HighlightMove/" + name).c_str(), HighlightMove, depth);
    benchmark::RegisterBenchmark(("UnchangedScreen/" + name).c_str(), UnchangedScreen, depth);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
