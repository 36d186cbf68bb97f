// The game's resident memory over many level plays: one headless host plays 3,000 bot level plays of
// the shipped game in a row (as `skytoss autoplay` does, loads finished in their frame), and the
// process's resident memory is read every 100 plays. Yardstick: the memory at play 100, once every
// scene, texture and font has been met. Read: `grown_100_1000_MB` and `grown_1000_3000_MB` stay under
// 1 MB (the benchmark fails above); the curve is printed to stderr. SKYTOSS_BENCH_PLAYS sets the plays.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ResidentMemory.h"
#include "app/Bot.h"
#include "game/Game.h"
#include "platform/scene/SceneManager.h"

namespace {

constexpr double kBoundMb = 1.0;

void ThreeThousandLevelPlays(benchmark::State& state) {
  const char* n = std::getenv("SKYTOSS_BENCH_PLAYS");
  const int plays = n && std::atoi(n) >= 1000 ? std::atoi(n) : 3000;
  for (auto _ : state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "skytoss-bench-XXXXXX").string();
    const std::filesystem::path data = ::mkdtemp(pattern.data());
    double at100 = 0, at1000 = 0, last = 0;
    {
      sky::HostOptions o;
      o.dataDir = data.string();
      o.contentDir = SKYTOSS_SOURCE_CONTENT;
      o.seed = 4;
      auto host = skytoss::makeHeadlessGameHost(o);
      host->runtime().makeCurrent();
      sky::SceneManager::current().setAsyncLoadsFinishInFrame(true);
      sky::SceneManager::current().loadSceneNow(0);
      skytoss::BotOptions b;
      b.seed = 4;
      b.pacedLoads = false;
      b.timeLimit = 3600.0f;
      skytoss::Bot bot(*host, b);
      for (int play = 1; play <= plays; ++play) {
        if (!bot.playOne().finished) {
          state.SkipWithError("a level play did not finish");
          break;
        }
        if (play % 100 != 0) continue;
        last = residentMb();
        if (play == 100) at100 = last;
        if (play == 1000) at1000 = last;
        std::fprintf(stderr, "play %d: %.2f MB\n", play, last);
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    state.counters["rss_at_100_MB"] = at100;
    state.counters["grown_100_1000_MB"] = at1000 - at100;
    state.counters["grown_1000_3000_MB"] = last - at1000;
    if (at1000 - at100 > kBoundMb || last - at1000 > kBoundMb) state.SkipWithError("memory grew with the level plays");
  }
}
BENCHMARK(ThreeThousandLevelPlays)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
