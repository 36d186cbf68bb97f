// Cost of resampling a winding road into a vertex spline, for both builders, by number of segments.
#include <benchmark/benchmark.h>

#include <cmath>

#include "spline/Path.h"

using namespace skytoss;
using sky::Vector3;

namespace {

// A road that alternates straight runs with arcs, turning left and right.
Path windingRoad(int segments) {
  Path p({0, 0, 0});
  float heading = 0;
  for (int i = 0; p.NumberOfSegs() < segments; ++i) {
    heading += (i % 4 < 2 ? 35.0f : -35.0f) * 0.0174533f;
    Vector3 dir(std::sin(heading), 0, std::cos(heading));
    p.AppendSegmentTowards(dir, 8, 2, 0.5f);
  }
  return p;
}

void setRate(benchmark::State& state, size_t pointsPerRun) {
  // Shown as points per second of builder time ("193k/s" is 193 points per millisecond).
  state.counters["points"] =
      benchmark::Counter(static_cast<double>(pointsPerRun), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["points_per_run"] = static_cast<double>(pointsPerRun);
}

void BM_PathToVertexSpline(benchmark::State& state) {
  Path road = windingRoad(static_cast<int>(state.range(0)));
  size_t points = 0;
  for (auto _ : state) {
    float meshLength = 0;
    auto pts = road.PathToVertexSpline(1.0f, meshLength);
    points = pts.size();
    benchmark::DoNotOptimize(pts.data());
  }
  setRate(state, points);
  state.SetComplexityN(state.range(0));
}

void BM_PathToVertexSplineOpti(benchmark::State& state) {
  Path road = windingRoad(static_cast<int>(state.range(0)));
  size_t points = 0;
  for (auto _ : state) {
    float meshLength = 0;
    auto pts = road.PathToVertexSplineOpti(1.0f, 2.0f, meshLength, 10);
    points = pts.size();
    benchmark::DoNotOptimize(pts.data());
  }
  setRate(state, points);
  state.SetComplexityN(state.range(0));
}

}  // namespace

BENCHMARK(BM_PathToVertexSpline)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_PathToVertexSplineOpti)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
