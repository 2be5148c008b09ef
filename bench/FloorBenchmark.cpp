// The renderer's bytes beside the floor (PaintFloor.h: the fewest bytes a
// terminal needs for the same change) for every interaction of the menu,
// its pager, the colour setup and the viewer (RecordedSessions.h), at 16,
// 256 and truecolour, on a terminal that has what xterm has (bce, EL, ECH,
// ED, REP, CHA, VPA).
//
//   Floor/<depth>/<session>/<interaction>  bytes, floor and ratio of one key
//   Floor/<depth>/all                      the mean and the worst ratio over
//                                          every interaction that draws
//   RenderingTime/<depth>                  the renderer's time for all of
//                                          them, and frames a second
//
// The floor of an interaction starts from the same terminal as the
// renderer's: the cells of the previous frame, the cursor where it was left,
// the colours the renderer left on. The aim is a worst ratio of at most 1.10
// and a mean of at most 1.03. With POETRY_BENCH_DUMP=1 the renderer's bytes
// of each interaction are printed to the standard error, cat -v style.
// Never part of the tests: it reports and does not judge.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/EscapedBytes.h"
#include "bench/PaintFloor.h"
#include "bench/RecordedSessions.h"
#include "console/terminal/Renderer.h"

namespace {

using console::ColourDepth;

struct Measured {
  std::string session;
  std::string interaction;
  std::size_t bytes = 0;
  std::size_t floor = 0;
};

const std::vector<bench::Session>& Sessions() {
  static const std::vector<bench::Session> sessions = bench::RecordSessions();
  return sessions;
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


const std::vector<Measured>& MeasuredAt(ColourDepth depth) {
  static std::map<ColourDepth, std::vector<Measured>> cache;
  const auto found = cache.find(depth);
  if (found != cache.end()) return found->second;
  std::vector<Measured>& results = cache[depth];
  const bool dump = std::getenv("POETRY_BENCH_DUMP") != nullptr;
  for (const bench::Session& session : Sessions()) {
    console::Renderer renderer(depth, console::DrawingForms::Xterm());
    renderer.SetTerminalSize(console::kScreenWidth, console::kScreenHeight);
    bench::KnownTerminal terminal;
    for (const bench::Interaction& interaction : session.interactions) {
      Measured measured{session.name, interaction.name};
      std::string all;
      for (const bench::Frame& frame : interaction.frames) {
        if (frame.terminalUnknown) {
          renderer.Invalidate();
          terminal = {};
        } else {
          terminal.style = renderer.TerminalStyle();
        }
        std::string out;
        renderer.Render(frame.screen, frame.cursorX, frame.cursorY, out);
        measured.bytes += out.size();
        measured.floor += bench::PaintFloor(depth, renderer.Forms(), terminal, frame.screen, frame.cursorX, frame.cursorY);
        terminal.screen = frame.screen;
        terminal.cursorX = frame.cursorX;
        terminal.cursorY = frame.cursorY;
        all += out;
      }
      if (dump) {
        std::fprintf(stderr, "%s %s / %s: %zu bytes, floor %zu\n%s\n", DepthName(depth), session.name.c_str(),
                     interaction.name.c_str(), measured.bytes, measured.floor, bench::Escaped(all).c_str());
      }
      results.push_back(measured);
    }
  }
  return results;
}

double Ratio(const Measured& m) {
  return m.floor == 0 ? 1.0 : static_cast<double>(m.bytes) / static_cast<double>(m.floor);
}

void OneInteraction(benchmark::State& state, ColourDepth depth, std::size_t index) {
  for (auto _ : state) benchmark::DoNotOptimize(MeasuredAt(depth).size());
  const Measured& m = MeasuredAt(depth)[index];
  state.counters["bytes"] = static_cast<double>(m.bytes);
  state.counters["floor"] = static_cast<double>(m.floor);
  state.counters["ratio"] = Ratio(m);
}

void AllInteractions(benchmark::State& state, ColourDepth depth) {
  for (auto _ : state) benchmark::DoNotOptimize(MeasuredAt(depth).size());
  double sum = 0;
  double worst = 0;
  int drawing = 0;
  int over = 0;
  std::size_t bytes = 0;
  std::size_t floor = 0;
  for (const Measured& m : MeasuredAt(depth)) {
    bytes += m.bytes;
    floor += m.floor;
    if (m.floor == 0 && m.bytes == 0) continue;
    ++drawing;
    sum += Ratio(m);
    worst = std::max(worst, Ratio(m));
    if (Ratio(m) > 1.10) ++over;
  }
  state.counters["interactions"] = drawing;
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["floor"] = static_cast<double>(floor);
  state.counters["mean_ratio"] = drawing == 0 ? 0 : sum / drawing;
  state.counters["worst_ratio"] = worst;
  state.counters["over_1_10"] = over;
}

// The renderer's time for every frame of every session, without the floor.
void RenderingTime(benchmark::State& state, ColourDepth depth) {
  std::size_t frames = 0;
  for (auto _ : state) {
    for (const bench::Session& session : Sessions()) {
      console::Renderer renderer(depth, console::DrawingForms::Xterm());
      renderer.SetTerminalSize(console::kScreenWidth, console::kScreenHeight);
      for (const bench::Interaction& interaction : session.interactions) {
        for (const bench::Frame& frame : interaction.frames) {
          if (frame.terminalUnknown) renderer.Invalidate();
          std::string out;
          renderer.Render(frame.screen, frame.cursorX, frame.cursorY, out);
          benchmark::DoNotOptimize(out.data());
          ++frames;
        }
      }
    }
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  for (const ColourDepth depth : {ColourDepth::k16, ColourDepth::k256, ColourDepth::kTrueColour}) {
    const std::string prefix = std::string("Floor/") + DepthName(depth) + "/";
    benchmark::RegisterBenchmark((prefix + "all").c_str(), AllInteractions, depth)->Iterations(1);
    benchmark::RegisterBenchmark((std::string("RenderingTime/") + DepthName(depth)).c_str(), RenderingTime, depth)
        ->Unit(benchmark::kMillisecond);
    std::size_t index = 0;
    for (const bench::Session& session : Sessions()) {
      for (const bench::Interaction& interaction : session.interactions) {
        benchmark::RegisterBenchmark((prefix + session.name + "/" + interaction.name).c_str(), OneInteraction, depth,
                                     index++)
            ->Iterations(1);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
