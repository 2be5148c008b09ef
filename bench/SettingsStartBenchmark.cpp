// The menu's start with settings files of different sizes: from starting
// shelf to its main menu complete on the screen, with the settings file as
// the setup writes it, and with a sparse file of 2 GiB holding "Y" and
// nothing but zeros after it, whose first line has no end. The two medians
// should be alike: the settings are read from the file's start only.
// Never part of the tests: it reports and does not judge.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/EndToEnd.h"
#include "tests/e2e/PtyTerminal.h"

namespace {

using Clock = std::chrono::steady_clock;

bool MainMenuShown(const e2e::PtyTerminal& terminal) {
  return terminal.RowText(24).find("F3-NOTICE  ESC-Exit") != std::string::npos &&
         terminal.RowText(20).find("Choice :  [ ]") != std::string::npos && terminal.CursorColumn() == 38 &&
         terminal.CursorRow() == 20;
}

void StartWithSettings(benchmark::State& state, std::uintmax_t fileSize) {
  e2e::TempDisk disk({"shelf"});
  disk.Write("Lyrix.INI", fileSize > 0 ? "Y" : e2e::kWhiteOnBlackSettings);
  if (fileSize > 0) std::filesystem::resize_file(disk.PathOf("Lyrix.INI"), fileSize);
  std::vector<double> seconds;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    e2e::PtyTerminal terminal(e2e::ShelfOptions(disk));
    if (!terminal.PumpUntil([&] { return MainMenuShown(terminal); }, 60000)) {
      return state.SkipWithError("the main menu did not show");
    }
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    state.SetIterationTime(seconds.back());
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_us"] = seconds[seconds.size() / 2] * 1e6;
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(disk.PathOf("Lyrix.INI")));
}

BENCHMARK_CAPTURE(StartWithSettings, as_written, std::uintmax_t{0})
    ->Name("Shelf/StartUpWithSettings/as_written")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(StartWithSettings, sparse_2GiB, std::uintmax_t{2} << 30)
    ->Name("Shelf/StartUpWithSettings/sparse_2GiB")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20);

}  // namespace
