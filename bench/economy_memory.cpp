// skytoss economy's memory against its players: the rows of 200,000 players (50 level plays each, 10
// million rows) go through the path a run and a merge take (a CSV line read, written, and gathered into
// the report's figures), and the process's resident memory is read at 20,000 players and at 200,000.
// Yardstick: the first 20,000 players. Read: `grown_MB` (from the 20,000th to the 200,000th player)
// stays near 0 and under the bound; `rss_MB` is the whole process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ResidentMemory.h"
#include "app/EconomyOutput.h"

namespace {

uint64_t next(uint64_t& s) {
  s = s * 6364136223846793005ull + 1442695040888963407ull;
  return s >> 33;
}

// What 200,000 players may add to the memory of a run at most: the figures are sketches, not rows.
constexpr double kBoundMb = 48;

void TwoHundredThousandPlayersInFlatMemory(benchmark::State& state) {
  skytoss::CatalogueRun c;
  c.name = "shipped";
  c.categories = {"Strength", "Offline Earnings", "Flight Suit"};
  for (size_t k = 0; k < 3; ++k) {
    c.prices.emplace_back();
    c.values.emplace_back();
    for (int n = 0; n < 40; ++n) {
      c.prices.back().push_back(60 + 40 * n * n);
      c.values.back().push_back(1.0f + static_cast<float>(n));
    }
  }
  const int players = 200000, levels = 50;
  for (auto _ : state) {
    skytoss::RunOutput output({c}, skytoss::RunShape{players, levels, {0.2, 1.0}}, skytoss::EconomyTargets{});
    std::string why;
    if (!output.open("/dev/null", why)) state.SkipWithError(why.c_str());
    uint64_t seed = 1;
    double at20k = 0;
    for (int p = 1; p <= players; ++p) {
      int coins = 0;
      std::vector<int> levelsNow(3, 1);
      for (int play = 1; play <= levels; ++play) {
        skytoss::PlayRow r;
        r.catalogue = c.name;
        r.player = p;
        r.skill = 0.2 + 0.8 * (p - 1) / (players - 1);
        r.session = (play - 1) / 5 + 1;
        r.play = r.level = play;
        r.scene = (play - 1) % 10 + 1;
        r.awayHours = play > 1 && play % 5 == 1 ? 1 + static_cast<double>(next(seed) % 900) / 60.0 : 0;
        r.maxHeight = 50 + static_cast<double>(next(seed) % 4000);
        r.power = r.maxHeight;
        r.reachedHeight = r.maxHeight;
        r.outcome = next(seed) % 3 ? "top" : "rock";
        r.coinsBefore = coins;
        r.paid = static_cast<int>(r.maxHeight);
        r.offline = r.awayHours > 0 ? static_cast<int>(10 * r.awayHours) : 0;
        coins += r.paid + r.offline;
        const size_t k = next(seed) % 3;
        if (coins >= c.prices[k][static_cast<size_t>(levelsNow[k] - 1)]) {
          r.spent = c.prices[k][static_cast<size_t>(levelsNow[k] - 1)];
          ++levelsNow[k];
          r.upgrades = c.categories[k] + ":" + std::to_string(levelsNow[k]);
          coins -= r.spent;
        }
        r.coinsAfter = coins;
        r.levelsAfter = levelsNow;
        r.seconds = 8 + static_cast<double>(next(seed) % 400) / 10.0;
        const std::string line = skytoss::csvLine(r);
        skytoss::PlayRow back;
        if (!skytoss::parseCsvLine(line, back, why) || !output.add(line, std::move(back), why))
          state.SkipWithError(why.c_str());
      }
      if (p == players / 10) at20k = residentMb();
    }
    if (!output.finish(why)) state.SkipWithError(why.c_str());
    const double rss = residentMb();
    state.counters["rss_MB"] = rss;
    state.counters["grown_MB"] = rss - at20k;
    state.counters["rows"] = static_cast<double>(output.rows());
    if (rss - at20k > kBoundMb) state.SkipWithError("memory grew with the players");
  }
}
BENCHMARK(TwoHundredThousandPlayersInFlatMemory)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
