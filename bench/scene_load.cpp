// Scene loads at three sizes (100, 1,000 and 10,000 objects): into an empty game, over a loaded scene
// of the same size, which is what a level change does (the old scene's objects, components and
// colliders destroyed, the new one's created), and a loaded scene destroyed alone.
//
// Yardstick: the scene's own size. A load should cost in proportion to what it creates and destroys,
// so the figures to read are the ratios between sizes (each 10x of objects should stay under 12x the time),
// and Replace against Load at one size (the destruction's share). Every object carries a component
// with references and a box collider under an installed physics world, as level scenery does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/content/SceneFile.h"
#include "platform/content/TypeRegistry.h"
#include "platform/host/Host.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneManager.h"

using namespace sky;

namespace {

// Times a scene load as a whole and its two halves apart: reading the document, and creating
// objects from it. A generated JSON scene goes into a temporary folder, and its objects carry this
// component so that numbers, text, vectors, a colour, a reference and a list all have to be
// converted. The fixture must exist before anything is read, because it both registers the
// component type and writes the files. The two benchmarks that create objects empty the runtime
// with the timer paused, so each pass starts without the objects of the one before.
struct Mover : Component {
  SKY_COMPONENT(Mover)
  float speed = 1;
  int lane = 0;
  std::string label;
  Vector3 offset;
  Color tint;
  Ref<Transform> follow;
  std::vector<float> stops;
  static void registerType(TypeRegistry& r) {
    r.component<Mover>()
        .field("speed", &Mover::speed)
        .field("lane", &Mover::lane)
        .field("label", &Mover::label)
        .field("offset", &Mover::offset)
        .field("tint", &Mover::tint)
        .field("follow", &Mover::follow)
        .field("stops", &Mover::stops);
  }
};

/// Roots with 9 children each (parent, position, rotation); every object has a Mover that follows its root, and a box collider.
std::string sceneOf(int objects) {
  std::string s = R"({"name": "Big", "objects": [)";
  for (int i = 0; i < objects; ++i) {
    const int root = i - i % 10;
    if (i) s += ",";
    s += R"({"id": "o)" + std::to_string(i) + R"(", "name": "Object )" + std::to_string(i) + '"';
    if (i != root) s += R"(, "parent": "o)" + std::to_string(root) + '"';
    // Groups stand apart on a grid, as scenery does, so colliders overlap only within a group.
    const int group = i / 10, k = i % 10;
    const std::string at = i == root ? std::to_string(group % 32 * 4) + ", 0, " + std::to_string(group / 32 * 4)
                                     : std::to_string(k % 3 - 1) + ", " + std::to_string(k / 3) + ", 0";
    s += R"(, "transform": {"position": [)" + at + R"(], "rotation": [0, 45, 0], "scale": [1, 1, 1]})";
    s += R"(, "components": [{"type": "Mover", "fields": {"speed": 2.5, "lane": )" + std::to_string(i % 3) +
         R"(, "label": "m", "offset": [0, 1, 0], "tint": [1, 0.5, 0.25, 1], "follow": {"ref": "o)" +
         std::to_string(root) + R"("}, "stops": [0.5, 1, 1.5]}}, {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]})";
  }
  return s + "]}";
}

struct Fixture {
  explicit Fixture(int objects) {
    static bool registered = [] {
      Mover::registerType(types());
      registerPhysicsTypes(types());
      return true;
    }();
    (void)registered;
    dir = std::filesystem::temp_directory_path() /
          ("skytoss_bench_" + std::to_string(::getpid()) + "_" + std::to_string(objects));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes.json") << R"({"scenes": ["scenes/Big.json"]})";
    std::ofstream(dir / "scenes/Big.json") << sceneOf(objects);
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

void clear(HeadlessHost& host) {
  for (SceneObject* o : host.runtime().rootObjects()) host.runtime().destroyNow(*o);
  host.step();  // frees the destroyed objects
}

void setCounters(benchmark::State& state, HeadlessHost& host) {
  state.counters["objects"] = static_cast<double>(host.runtime().objectCount());
  state.counters["us_per_object"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * 1e-6,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// Into an empty game: read, parse, create objects and components, resolve references.
void LoadScene(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  HeadlessHost host;
  host.runtime().install<PhysicsWorld>();
  SceneManager& scenes = host.runtime().install<SceneManager>(f.dir.string());
  for (auto _ : state) {
    state.PauseTiming();
    clear(host);
    state.ResumeTiming();
    scenes.loadSceneNow(0);
    host.step();  // the first frame: colliders enter the world
  }
  setCounters(state, host);
}
BENCHMARK(LoadScene)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

/// Over a loaded scene of the same size, as a level change: the load asked for in a frame happens at
/// its end, where the old scene goes and the new one comes; the frame after takes the colliders in.
void ReplaceScene(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  HeadlessHost host;
  host.runtime().install<PhysicsWorld>();
  SceneManager& scenes = host.runtime().install<SceneManager>(f.dir.string());
  scenes.loadSceneNow(0);
  host.step();
  for (auto _ : state) {
    scenes.loadScene(0);
    host.step(2);
  }
  setCounters(state, host);
}
BENCHMARK(ReplaceScene)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

/// A loaded scene's roots destroyed and the frame after, which frees them and takes the colliders out.
void DestroyScene(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  HeadlessHost host;
  host.runtime().install<PhysicsWorld>();
  SceneManager& scenes = host.runtime().install<SceneManager>(f.dir.string());
  for (auto _ : state) {
    state.PauseTiming();
    scenes.loadSceneNow(0);
    host.step();
    state.ResumeTiming();
    clear(host);
  }
  setCounters(state, host);
}
BENCHMARK(DestroyScene)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

/// The main-thread part of an asynchronous load: the file is already parsed.
void CreateScene(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  HeadlessHost host;
  ContentLibrary lib(host.runtime(), f.dir.string());
  const SceneDocument doc = SceneDocument::read(f.dir.string(), "scenes/Big.json");
  for (auto _ : state) {
    state.PauseTiming();
    clear(host);
    state.ResumeTiming();
    benchmark::DoNotOptimize(createObjects(host.runtime(), doc, lib));
  }
  setCounters(state, host);
}
BENCHMARK(CreateScene)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void ParseScene(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SceneDocument::read(f.dir.string(), "scenes/Big.json"));
  state.counters["us_per_object"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * 1e-6,
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ParseScene)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
