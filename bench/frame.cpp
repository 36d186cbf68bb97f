// One host frame over 1,000 objects, each with a per-frame component and a running sequence.
#include <benchmark/benchmark.h>

#include "platform/host/Host.h"

using namespace sky;

namespace {

struct Spinner : Component {
  SKY_COMPONENT(Spinner)
  float angle = 0;
  int ticks = 0;
  void onFrame() override {
    angle += 90.0f * Time::delta();
    transform().setLocalEulerAngles({0, angle, 0});
  }
};

Sequence pulse(Spinner& s) {
  for (;;) {
    co_await wait(0.25f);
    ++s.ticks;
    co_await nextFrame();
  }
}

void FrameOf1000Objects(benchmark::State& state) {
  HeadlessHost host;
  for (int i = 0; i < 1000; ++i) {
    Spinner& s = host.runtime().createObject("o" + std::to_string(i)).addComponent<Spinner>();
    s.startSequence(pulse(s));
  }
  host.step(2);
  for (auto _ : state) host.step();
  state.counters["objects"] = static_cast<double>(host.runtime().objectCount());
}
BENCHMARK(FrameOf1000Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
