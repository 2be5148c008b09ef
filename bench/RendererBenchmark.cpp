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
// The baseline for HighlightMove is the floor of bench/PaintFloor.h for the
// same change, on a terminal of the baseline forms (cursor moves and SGR),
// the renderer's default. `least_bytes` is that floor and `ratio` is
// bytes / least_bytes; the aim is at most 1.1 at every depth. The frames alternate, so each iteration is a real
// change in which the terminal's colour state carries over from the frame
// before; `first_bytes` and `first_least` are the first move right after
// the whole menu was drawn.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "bench/PaintFloor.h"
#include "console/Codes.h"
#include "console/Console.h"
#include "console/ScreenBuffer.h"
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

// The fewest bytes for showing `to` on a terminal that shows `from`, with
// the cursor at the choice field and the colours the renderer left.
std::size_t Least(ColourDepth depth, const Renderer& renderer, const ScreenBuffer& from, const ScreenBuffer& to) {
  const bench::KnownTerminal terminal{from, kCursorX, kCursorY, renderer.TerminalStyle()};
  return bench::PaintFloor(depth, renderer.Forms(), terminal, to, kCursorX, kCursorY);
}

// ---------------------------------------------------------------------------

void WholeScreen(benchmark::State& state, ColourDepth depth) {
  const ScreenBuffer menu = MainMenu(0);
  std::string out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    Renderer renderer(depth, console::DrawingForms::Baseline());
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

  Renderer renderer(depth, console::DrawingForms::Baseline());
  std::string out;
  renderer.Render(first, kCursorX, kCursorY, out);
  const std::size_t firstLeast = Least(depth, renderer, first, second);
  out.clear();
  renderer.Render(second, kCursorX, kCursorY, out);
  const std::size_t firstBytes = out.size();
  // From here on both alternate between the same two states.
  const std::size_t leastBack = Least(depth, renderer, second, first);
  out.clear();
  renderer.Render(first, kCursorX, kCursorY, out);
  const std::size_t leastOn = Least(depth, renderer, first, second);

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
  Renderer renderer(depth, console::DrawingForms::Baseline());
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
