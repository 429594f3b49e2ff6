// The name pipeline of one preview over 100,000 files, single-threaded: numbering, a file date and a
// random text inserted, a case-insensitive replace and title case. Prints files per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "rules/pipeline.hpp"

namespace {

using namespace tolvo;

constexpr std::size_t file_count = 100'000;

// Builds 100,000 records across 100 folders of 1,000. The accented names put non-ASCII letters
// through the replace and case steps.
std::vector<FileInfo> make_files(bool accented) {
  std::vector<FileInfo> files(file_count);
  for (std::size_t i = 0; i < files.size(); ++i) {
    FileInfo& f = files[i];
    f.dir = "/home/user/Fotos/viaje " + std::to_string(i / 1000);
    f.name = (accented ? "Canción del año IMG_" : "holiday photo IMG_") + std::to_string(i);
    f.ext = "jpg";
    f.size = 1000 + i * 37;
    // Months cycle from 1 to 12 and days from 1 to 28, so every date is valid. File 40, for
    // example, gets month 5 and day 13.
    f.modified = DateTimeParts{
        2024, static_cast<std::uint32_t>(1 + i % 12), static_cast<std::uint32_t>(1 + i % 28), 12, 30, 0, 0, 1};
  }
  return files;
}

// The same four rules are applied to every file, in this order.
const std::vector<Rule> name_rules = {
    InsertBefore{"<N:Z5>-"},
    InsertAfter{"-<COL:7:Y:M:D>-<R:S6>"},
    ReplaceText{"img_", "foto ", false},
    Case{CaseMode::TitleCase},
};

void run_pipeline(benchmark::State& state, bool accented) {
  const std::vector<FileInfo> files = make_files(accented);
  const EngineOptions options;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      // Each file gets its index and a counter running from 1 to 1000. The name lengths are summed
      // so the loop's work has a result that is used.
      auto name = apply_rules(name_rules, false, TagContext{files[i], options, i, i % 1000 + 1});
      bytes += name->size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * files.size()));
  // As a rate counter, the files of all iterations divided by the elapsed time give files per
  // second.
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * files.size()), benchmark::Counter::kIsRate);
}

void BM_NamePipelineAscii(benchmark::State& state) { run_pipeline(state, false); }
void BM_NamePipelineAccented(benchmark::State& state) { run_pipeline(state, true); }

BENCHMARK(BM_NamePipelineAscii)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NamePipelineAccented)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
