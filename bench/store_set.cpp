// The cost of one settings store set (committed and synced) and of one get. A get is what a per-step
// hook pays (the diamond reward reads the store 50 times a second): the store keeps its rows in memory,
// so a get is a map lookup with no system call, against about 3.5 us and a file lock per get when
// every get ran an SQLite query. Sets are the yardstick of durability: each waits for its sync.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/store/SettingsStore.h"

using namespace sky;
namespace fs = std::filesystem;

namespace {

/// A store in a fresh folder next to the build (the disk the player's saves would be on), removed after.
struct BenchStore {
  fs::path dir;
  std::unique_ptr<SettingsStore> store;
  BenchStore() {
    std::string pattern = (fs::current_path() / "store-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    store = std::make_unique<SettingsStore>(dir.string());
    for (int i = 0; i < 200; ++i) store->setInt("UPGRADE_LEVEL_" + std::to_string(i), i);
  }
  ~BenchStore() {
    store.reset();
    fs::remove_all(dir);
  }
};

void StoreSetInt(benchmark::State& state) {
  BenchStore b;
  int v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(b.store->setInt("TOTAL_COINS", ++v));
}
BENCHMARK(StoreSetInt)->Unit(benchmark::kMicrosecond);

void StoreSetString(benchmark::State& state) {
  BenchStore b;
  long long v = -8584951234567890123LL;
  for (auto _ : state) benchmark::DoNotOptimize(b.store->setString("LAST_ACTIVE_TIME", std::to_string(++v)));
}
BENCHMARK(StoreSetString)->Unit(benchmark::kMicrosecond);

void StoreGetInt(benchmark::State& state) {
  BenchStore b;
  b.store->setInt("TOTAL_COINS", 5);
  for (auto _ : state) benchmark::DoNotOptimize(b.store->getInt("TOTAL_COINS"));
}
BENCHMARK(StoreGetInt)->Unit(benchmark::kMicrosecond);

}  // namespace
