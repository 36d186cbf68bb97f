// skytoss economy: 10,000 level plays over every core (the designer's run), and one player's level
// plays on one core (the cost of a level play).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/Commands.h"
#include "platform/core/Log.h"

namespace {

void run(benchmark::State& state, int players, int levels, int jobs) {
  namespace fs = std::filesystem;
  // Both benchmarks write to this one folder, which is removed after the timed loop.
  const fs::path out = fs::temp_directory_path() / "skytoss-bench-economy";
  skytoss::CommonOptions common;
  common.contentDir = SKYTOSS_SOURCE_CONTENT;
  // A fixed seed keeps the random input the same from run to run, so timings can be compared.
  common.seed = 1;
  common.logLevel = "error";
  skytoss::applyCommon(common);
  skytoss::EconomyOptions options;
  options.players = players;
  options.levels = levels;
  options.jobs = jobs;
  options.out = out.string();
  for (auto _ : state)
    if (skytoss::runEconomy(common, options) != 0) state.SkipWithError("the run failed");
  // Counts one iteration only, 200 * 50 = 10,000 for the large run. The rate below also multiplies
  // by the iterations, since it is divided by the time of them all.
  state.counters["level plays"] = players * levels;
  state.counters["level plays/s"] =
      benchmark::Counter(static_cast<double>(players * levels) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  std::error_code ec;
  fs::remove_all(out, ec);
}

void TenThousandLevelPlaysOnEveryCore(benchmark::State& state) { run(state, 200, 50, 0); }
// Real time is needed because work on other threads does not show in the calling thread's CPU
// time.
BENCHMARK(TenThousandLevelPlaysOnEveryCore)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void FortyLevelPlaysOfOnePlayerOnOneCore(benchmark::State& state) { run(state, 1, 40, 1); }
BENCHMARK(FortyLevelPlaysOfOnePlayerOnOneCore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
