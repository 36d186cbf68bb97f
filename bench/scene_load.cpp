// Loading a 2,000-object scene file: read, parse, create objects and components, resolve references.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/content/SceneFile.h"
#include "platform/content/TypeRegistry.h"
#include "platform/host/Host.h"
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

/// 200 roots with 9 children each; every object has a Mover that follows its root.
std::string sceneOf2000() {
  std::string s = R"({"name": "Big", "objects": [)";
  for (int i = 0; i < 2000; ++i) {
    // Rounds down to the group's first index, so i = 37 belongs to root 30. A parent is therefore
    // written before its children.
    const int root = i - i % 10;
    if (i) s += ",";
    s += R"({"id": "o)" + std::to_string(i) + R"(", "name": "Object )" + std::to_string(i) + '"';
    // A root gets no parent entry, yet its Mover still refers to the root, which is itself.
    if (i != root) s += R"(, "parent": "o)" + std::to_string(root) + '"';
    s += R"(, "transform": {"position": [)" + std::to_string(i % 7) + R"(, 1.5, -2.25], "rotation": [0, 45, 0], "scale": [1, 1, 1]})";
    // For i = 37 this writes lane 1 and a follow reference to "o30".
    s += R"(, "components": [{"type": "Mover", "fields": {"speed": 2.5, "lane": )" + std::to_string(i % 3) +
         R"(, "label": "m", "offset": [0, 1, 0], "tint": [1, 0.5, 0.25, 1], "follow": {"ref": "o)" +
         std::to_string(root) + R"("}, "stops": [0.5, 1, 1.5]}}]})";
  }
  return s + "]}";
}

struct Fixture {
  Fixture() {
    Mover::registerType(types());
    // The process id keeps two benchmark programs running at once out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("skytoss_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    // The unnamed stream closes at the end of the statement, so the file is complete before a
    // benchmark reads it.
    std::ofstream(dir / "scenes.json") << R"({"scenes": ["scenes/Big.json"]})";
    std::ofstream(dir / "scenes/Big.json") << sceneOf2000();
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

void LoadSceneOf2000Objects(benchmark::State& state) {
  Fixture f;
  // Declared after the fixture, so the host is destroyed first and the folder is removed last.
  HeadlessHost host;
  SceneManager& scenes = host.runtime().install<SceneManager>(f.dir.string());
  for (auto _ : state) {
    state.PauseTiming();
    for (SceneObject* o : host.runtime().rootObjects()) host.runtime().destroyNow(*o);
    host.step();  // frees the destroyed objects
    state.ResumeTiming();
    scenes.loadSceneNow(0);
  }
  state.counters["objects"] = static_cast<double>(host.runtime().objectCount());
}
BENCHMARK(LoadSceneOf2000Objects)->Unit(benchmark::kMillisecond);

/// The main-thread part of an asynchronous load: the file is already parsed.
void CreateSceneOf2000Objects(benchmark::State& state) {
  Fixture f;
  HeadlessHost host;
  ContentLibrary lib(host.runtime(), f.dir.string());
  // Read once outside the loop, so neither file access nor parsing enters the time, and each pass
  // creates from the same document.
  const SceneDocument doc = SceneDocument::read(f.dir.string(), "scenes/Big.json");
  for (auto _ : state) {
    state.PauseTiming();
    for (SceneObject* o : host.runtime().rootObjects()) host.runtime().destroyNow(*o);
    host.step();
    state.ResumeTiming();
    benchmark::DoNotOptimize(createObjects(host.runtime(), doc, lib));
  }
}
BENCHMARK(CreateSceneOf2000Objects)->Unit(benchmark::kMillisecond);

void ParseSceneOf2000Objects(benchmark::State& state) {
  Fixture f;
  // The time includes reading the file from disk, not just parsing. No host is needed for this
  // half.
  for (auto _ : state) benchmark::DoNotOptimize(SceneDocument::read(f.dir.string(), "scenes/Big.json"));
}
BENCHMARK(ParseSceneOf2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
