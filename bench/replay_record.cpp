// What recording a replay costs: one bot level play of the shipped game, with and without a recorder.
// The yardstick is the same level play unrecorded, in the same run; the ratio of the two CPU times is
// the recording's cost (goal: at most 1.02). The recorded variant also reports the replay's size per
// minute of play (goal: at most 100 KB).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/Bot.h"
#include "game/Game.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

namespace {

struct Folder {
  std::filesystem::path path;
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skytoss-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

void LevelPlay(benchmark::State& state, bool record) {
  double bytesPerMinute = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Folder data;
    sky::HostOptions o;
    o.dataDir = data.path.string();
    o.contentDir = SKYTOSS_SOURCE_CONTENT;
    auto host = skytoss::makeHeadlessGameHost(o);
    host->runtime().makeCurrent();
    sky::SettingsStore::current().setInt("start", 1);
    sky::SettingsStore::current().setInt("SCENEX", 2);
    std::unique_ptr<sky::ReplayRecorder> recorder;
    state.ResumeTiming();
    if (record) recorder = std::make_unique<sky::ReplayRecorder>(*host, sky::RecordingInfo{"bench", SKYTOSS_SOURCE_CONTENT, "bench", 0});
    sky::SceneManager::current().loadSceneNow(0);
    skytoss::Bot bot(*host, {});
    benchmark::DoNotOptimize(bot.playOne());
    if (recorder) {
      const sky::Replay replay = recorder->finish();
      bytesPerMinute = static_cast<double>(replay.encode().size()) / (replay.seconds() / 60.0);
    }
    state.PauseTiming();
    recorder.reset();
    host.reset();
    state.ResumeTiming();
  }
  if (record) state.counters["bytes_per_minute"] = bytesPerMinute;
}

void LevelPlayUnrecorded(benchmark::State& state) { LevelPlay(state, false); }
void LevelPlayRecorded(benchmark::State& state) { LevelPlay(state, true); }

}  // namespace

BENCHMARK(LevelPlayUnrecorded)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5);
BENCHMARK(LevelPlayRecorded)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Repetitions(5);
