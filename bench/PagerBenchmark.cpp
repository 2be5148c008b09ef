// The pager on the scripted console: what showing the first page of a
// document costs, and what one page after it (a SPACE) costs, for documents
// of three kinds (see VerseDocuments.h):
//
//   small      about 2 KB of verse lines, the reference;
//   huge       1 GiB of verse lines: a page must cost what it costs for small;
//   long_line  a first line of 100 MiB: the first page must look at every
//              byte of it for its end, so it takes time but no memory; the
//              page after it costs what it costs for small.
//
// `first_us` is the median time of PageDocument from its start to its first
// key wait, `next_us` from there to the next key wait after a SPACE; the
// iteration time is both. Each iteration runs the small document too, so the
// `_ratio` counters (median over median) compare the two in the same moment.
// `_growth_kib` is how far the process's peak resident memory rose above what
// was resident before the step, the most of three runs of their own.
// Never part of the tests: it reports and does not judge.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ProcessMemory.h"
#include "bench/VerseDocuments.h"
#include "console/Console.h"
#include "menu/CollectionDocuments.h"
#include "menu/Shelf.h"
#include "tests/support/ScriptedDevice.h"
#include "tests/support/TempDirectory.h"

namespace {

using Clock = std::chrono::steady_clock;

bench::VerseDocuments& Documents() {
  static bench::VerseDocuments documents;
  return documents;
}

class NoPlatform : public menu::MenuPlatform {
 public:
  menu::CalendarDate Today() override { return {1990, 9, 3, 1}; }
  void StartProgram(std::string_view) override {}
};

struct Step {
  double firstPage = 0;  // seconds, or KiB of peak growth
  double nextPage = 0;
};

// The menu program on the scripted console with `document` as its first
// collection, paging it from the start each time.
class ScriptedPager {
 public:
  explicit ScriptedPager(const std::string& document) {
    directory_.Write("Lyrix.INI", "N\r\n0\r\n15\r\n");
    const std::string first(menu::kCollectionDocuments[0]);
    std::filesystem::create_symlink(document, directory_.PathOf(first));
    shelf_.State().documentName = first;
  }

  // The first page and one SPACE: the time until each key wait.
  Step Time() {
    Clock::time_point firstWait;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = Page([&] { firstWait = Clock::now(); });
    return {Seconds(firstWait - start), Seconds(end - firstWait)};
  }

  // The same, for how far the peak resident memory rises in each step.
  Step Growth() {
    long base = 0;
    Step growth;
    bench::ResetOwnPeak();
    base = bench::ResidentKib("self");
    Page([&] {
      growth.firstPage = static_cast<double>(bench::PeakKib("self") - base);
      bench::ResetOwnPeak();
      base = bench::ResidentKib("self");
    });
    growth.nextPage = static_cast<double>(bench::PeakKib("self") - base);
    return growth;
  }

 private:
  static double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

  // Pages with `atFirstWait` run when the first page waits for its key, then
  // a SPACE; returns when the next page waits.
  template <typename Action>
  Clock::time_point Page(Action atFirstWait) {
    device_.Then(atFirstWait);
    device_.Type(" ");
    try {
      shelf_.PageDocument();
    } catch (const testing_support::ScriptExhausted&) {
    }
    const Clock::time_point end = Clock::now();
    while (shelf_.Windows().WindowCount() > 0) shelf_.Windows().CloseWindow();
    return end;
  }

  testing_support::TempDirectory directory_;
  testing_support::ScriptedDevice device_;
  console::Console console_{device_};
  NoPlatform platform_;
  menu::Shelf shelf_{console_, platform_, directory_.Path()};
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

void Pager(benchmark::State& state, std::string (bench::VerseDocuments::*document)()) {
  if (!bench::ResetOwnPeak()) return state.SkipWithError("cannot lower the peak memory mark");
  const std::string path = (Documents().*document)();
  ScriptedPager reference(Documents().Small());
  ScriptedPager pager(path);
  reference.Time();  // warm up both, the file cache too
  pager.Time();
  Step growth;
  for (int run = 0; run < 3; ++run) {
    const Step step = pager.Growth();
    growth.firstPage = std::max(growth.firstPage, step.firstPage);
    growth.nextPage = std::max(growth.nextPage, step.nextPage);
  }

  std::vector<double> firstPage, nextPage, referenceFirstPage, referenceNextPage;
  for (auto _ : state) {
    const Step small = reference.Time();
    referenceFirstPage.push_back(small.firstPage);
    referenceNextPage.push_back(small.nextPage);
    const Step step = pager.Time();
    firstPage.push_back(step.firstPage);
    nextPage.push_back(step.nextPage);
    state.SetIterationTime(step.firstPage + step.nextPage);
  }
  const auto report = [&state](const std::string& name, const std::vector<double>& times,
                               const std::vector<double>& referenceTimes) {
    const double median = Median(times);
    const double referenceMedian = Median(referenceTimes);
    state.counters[name + "_us"] = median * 1e6;
    state.counters[name + "_ratio"] = referenceMedian > 0 ? median / referenceMedian : 0;
  };
  report("first", firstPage, referenceFirstPage);
  report("next", nextPage, referenceNextPage);
  state.counters["first_growth_kib"] = growth.firstPage;
  state.counters["next_growth_kib"] = growth.nextPage;
  state.counters["document_mib"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  struct Document {
    const char* name;
    std::string (bench::VerseDocuments::*make)();
  };
  const Document documents[] = {
      {"small", &bench::VerseDocuments::Small},
      {"huge", &bench::VerseDocuments::Huge},
      {"long_line", &bench::VerseDocuments::LongLine},
  };
  for (const Document& document : documents) {
    benchmark::RegisterBenchmark((std::string("Pager/") + document.name).c_str(), Pager, document.make)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Documents().Remove();
  return 0;
}
