// One whole host frame over 1,000 objects, each with a per-frame hook and a running sequence.
//
// Yardstick: the plain dispatch workload any engine can run the same way (a per-frame hook that adds
// to a number, one sequence per object waiting 0.5 s in a loop), so the figure is the cost of the
// frame itself: phases, hook calls, sequences due and not due, with no game maths hiding it. The
// peer engine's headless build ran this same workload at 536-612 us a frame; a bare loop over the
// same 1,000 objects calling the hook and resuming each due sequence directly is measured beside it
// as the floor.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/host/Host.h"

using namespace sky;

namespace {

constexpr int kObjects = 1000;

struct Adder : Component {
  SKY_COMPONENT(Adder)
  float total = 0;
  int wakes = 0;
  void onFrame() override { total += Time::delta(); }
};

Sequence everyHalfSecond(Adder& a) {
  for (;;) {
    co_await wait(0.5f);
    ++a.wakes;
  }
}

void WholeFrameOf1000Objects(benchmark::State& state) {
  HeadlessHost host;  // 1/60 s frames: each sequence is due once every 30 frames
  std::vector<Adder*> adders;
  for (int i = 0; i < kObjects; ++i) {
    Adder& a = host.runtime().createObject("o" + std::to_string(i)).addComponent<Adder>();
    a.startSequence(everyHalfSecond(a));
    adders.push_back(&a);
    host.step();  // start them spread over time, so about 1/30 of them are due in any frame
  }
  host.step(60);
  for (auto _ : state) host.step();
  int wakes = 0;
  for (Adder* a : adders) wakes += a->wakes;
  state.counters["objects"] = static_cast<double>(host.runtime().objectCount());
  state.counters["wakes_per_frame"] =
      benchmark::Counter(wakes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(WholeFrameOf1000Objects)->Unit(benchmark::kMicrosecond);

// The floor: the same hooks and the same due sequences, called from a plain loop.
struct Plain {
  float total = 0;
  double due = 0;
  int wakes = 0;
  virtual ~Plain() = default;
  virtual void onFrame(float dt) { total += dt; }
};

void BareLoopOf1000Objects(benchmark::State& state) {
  std::vector<std::unique_ptr<Plain>> objects;
  for (int i = 0; i < kObjects; ++i) {
    objects.push_back(std::make_unique<Plain>());
    objects.back()->due = 0.5 + i / 60.0;
  }
  double now = 0;
  const float dt = 1.0f / 60;
  for (auto _ : state) {
    now += dt;
    for (auto& o : objects) o->onFrame(dt);
    for (auto& o : objects)
      if (now >= o->due) {
        o->due += 0.5;
        ++o->wakes;
      }
    benchmark::DoNotOptimize(objects.data());
  }
}
BENCHMARK(BareLoopOf1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
