// Road building by number of segments (100, 1,000, 10,000): the two vertex-spline builders, the strip
// mesh laid along the points, and appending the segments to a path.
//
// Yardstick: the same work at a tenth of the size. Every builder is linear in the segments, so the
// figure to read is the ratio between sizes (10x the segments should stay under 12x the time): a
// higher one means the builders fight the allocator or the cache. Rebuilds go into the buffers of the
// build before, as the game's holders and strips do.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/host/Host.h"
#include "spline/MeshDataHolder.h"
#include "spline/Path.h"
#include "spline/RoadStrip.h"

using namespace skytoss;
using sky::Vector3;

namespace {

// A road that alternates straight runs with arcs, turning left and right.
Path windingRoad(int segments) {
  Path p({0, 0, 0});
  float heading = 0;
  for (int i = 0; p.NumberOfSegs() < segments; ++i) {
    heading += (i % 4 < 2 ? 35.0f : -35.0f) * 0.0174533f;
    sky::Vector3 dir(std::sin(heading), 0, std::cos(heading));
    p.AppendSegmentTowards(dir, 8, 2, 0.5f);
  }
  return p;
}

void setRate(benchmark::State& state, size_t pointsPerRun) {
  state.counters["points_per_run"] = static_cast<double>(pointsPerRun);
  state.counters["ns_per_segment"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * 1e-9,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PathToVertexSpline(benchmark::State& state) {
  Path road = windingRoad(static_cast<int>(state.range(0)));
  std::vector<SplinePoint> pts;
  for (auto _ : state) {
    float meshLength = 0;
    road.PathToVertexSpline(1.0f, meshLength, pts);
    benchmark::DoNotOptimize(pts.data());
  }
  setRate(state, pts.size());
}

void BM_PathToVertexSplineOpti(benchmark::State& state) {
  Path road = windingRoad(static_cast<int>(state.range(0)));
  std::vector<SplinePoint> pts;
  for (auto _ : state) {
    float meshLength = 0;
    road.PathToVertexSplineOpti(1.0f, 2.0f, meshLength, 10, pts);
    benchmark::DoNotOptimize(pts.data());
  }
  setRate(state, pts.size());
}

void BM_BuildStrip(benchmark::State& state) {
  sky::HeadlessHost host;
  sky::SceneObject& o = host.runtime().createObject("road");
  MeshDataHolder& holder = o.addComponent<MeshDataHolder>();
  holder.path = windingRoad(static_cast<int>(state.range(0)));
  holder.meshWidth = 4;
  holder.UpdateSplinePoints(1.0f, 2.0f, 10);
  sky::MeshData mesh;
  for (auto _ : state) {
    RoadStrip::BuildStrip(holder, o.transform(), 0.1f, mesh);
    benchmark::DoNotOptimize(mesh.positions.data());
  }
  setRate(state, holder.SplinePoints().size());
}

void BM_AppendSegments(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(windingRoad(static_cast<int>(state.range(0))).NumberOfSegs());
  setRate(state, 0);
}

}  // namespace

BENCHMARK(BM_PathToVertexSpline)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathToVertexSplineOpti)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildStrip)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendSegments)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
