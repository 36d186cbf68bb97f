// How long asking for the sound device keeps the caller: start-up waits for it before the first frame.
// `FirstDevice` is the first ask of the process, the one start-up pays (library load, first probe of the
// sound drivers); it runs once, so run the program several times and read its median. `Device` is a
// later ask, `Null` (which opens nothing) the yardstick. Destroying a device waits for an open still in
// flight: that wait is outside the timed part.
#include <benchmark/benchmark.h>

#include "platform/audio/AudioDevice.h"

namespace {

void create(benchmark::State& state, sky::AudioBackend kind) {
  for (auto _ : state) {
    auto device = sky::AudioDevice::create(kind);
    benchmark::DoNotOptimize(device.get());
    state.PauseTiming();
    device.reset();
    state.ResumeTiming();
  }
}

void FirstDevice(benchmark::State& state) { create(state, sky::AudioBackend::Device); }
void Device(benchmark::State& state) { create(state, sky::AudioBackend::Device); }
void Null(benchmark::State& state) { create(state, sky::AudioBackend::Null); }

}  // namespace

BENCHMARK(FirstDevice)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Device)->Unit(benchmark::kMicrosecond);
BENCHMARK(Null)->Unit(benchmark::kMicrosecond);
