// The level editor's frame on a scene of about 2,800 objects (the fourth level nine times over), with
// nothing being edited: the editor's own work (panels, hierarchy, inspector, unsaved mark, recovery,
// content watching, its user interface drawn) apart from the scene's own frame and picture, which has the
// scene's canvases drawn over it as the editor starts (the view's UI overlay on).
// Yardsticks: the scene's frame measured in the same frames, and writing the whole scene as text. Goal: editor work under 5 ms a frame.
// Needs a video driver: SDL_VIDEODRIVER=offscreen gives one with no display.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "editor/Editor.h"
#include "editor/document/SceneSession.h"

namespace fs = std::filesystem;

namespace {

/// A copy of the content folder with scenes/big.json: Level4's objects `copies` times, ids kept apart.
struct BigScene {
  fs::path dir;
  int objects = 0;
  explicit BigScene(int copies) {
    dir = fs::temp_directory_path() / ("skytoss-bench-editor-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::copy(SKYTOSS_SOURCE_CONTENT, dir, fs::copy_options::recursive);
    std::ifstream in(dir / "scenes/Level4.json");
    nlohmann::ordered_json level = nlohmann::ordered_json::parse(in);
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (int k = 0; k < copies; ++k) {
      const std::string suffix = k ? "-copy" + std::to_string(k) : "";
      std::function<void(nlohmann::ordered_json&)> renumber = [&](nlohmann::ordered_json& j) {
        if (j.is_object()) {
          for (auto it = j.begin(); it != j.end(); ++it) {
            if ((it.key() == "id" || it.key() == "parent" || it.key() == "ref") && it->is_string())
              *it = it->get<std::string>() + suffix;
            else renumber(*it);
          }
        } else if (j.is_array()) {
          for (auto& e : j) renumber(e);
        }
      };
      for (nlohmann::ordered_json o : level["objects"]) {
        renumber(o);
        all.push_back(o);
      }
    }
    level["objects"] = all;
    level["name"] = "big";
    objects = static_cast<int>(all.size());
    std::ofstream(dir / "scenes/big.json") << level.dump(1);
  }
  ~BigScene() {
    if (!std::getenv("SKYTOSS_BENCH_KEEP")) fs::remove_all(dir);
  }
};

void EditorIdleFrame(benchmark::State& state) {
  BigScene scene(9);
  fs::path data = scene.dir.string() + "-data";
  skytoss::editor::EditorOptions o;
  o.contentDir = scene.dir.string();
  o.dataDir = data.string();
  o.scene = "scenes/big.json";
  o.vsync = false;
  skytoss::editor::Editor editor(o);
  if (!editor.session().isOpen()) {
    state.SkipWithError(editor.message().c_str());
    return;
  }
  for (int i = 0; i < 20; ++i) editor.frame();
  double sceneTotal = 0, wholeTotal = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    editor.frame();
    const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double sceneSeconds = editor.lastSceneSeconds();
    state.SetIterationTime(whole - sceneSeconds);
    sceneTotal += sceneSeconds, wholeTotal += whole;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["objects"] = scene.objects;
  state.counters["editor_ms"] = (wholeTotal - sceneTotal) / n * 1e3;
  state.counters["scene_ms"] = sceneTotal / n * 1e3;
  state.counters["unsaved"] = editor.unsaved();
  fs::remove_all(data);
}
BENCHMARK(EditorIdleFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Yardstick: writing the whole scene as text, which the unsaved mark once did every frame.
void WholeSceneText(benchmark::State& state) {
  BigScene scene(9);
  fs::path data = scene.dir.string() + "-data";
  skytoss::editor::SceneSession session({scene.dir.string(), data.string(), 1, nullptr});
  session.open("scenes/big.json");
  size_t bytes = 0;
  for (auto _ : state) bytes = session.text().size();
  state.counters["objects"] = scene.objects;
  state.counters["bytes"] = static_cast<double>(bytes);
  fs::remove_all(data);
}
BENCHMARK(WholeSceneText)->Unit(benchmark::kMillisecond);

}  // namespace
