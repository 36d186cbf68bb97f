// Drawing a shipped level scene with its UI on an offscreen phone-sized (1080 x 1920) surface.
//
// Yardstick: a bare clear-and-swap frame of the same size on the same surface, the least any frame
// costs on this GL; LevelDraw minus ClearAndSwap is what drawing the level costs. LevelFrame is the
// whole host frame of the level (game, physics, UI and drawing), the figure a player feels. Both wait
// for the GL to finish, so software and hardware drivers compare work done, not work queued. The
// counters say how many draw calls and meshes the frame took.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "game/Game.h"
#include "platform/host/Host.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"

using namespace sky;

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

RenderSurface& surface() {
  static std::unique_ptr<RenderSurface> s = createOffscreenSurface(kWidth, kHeight);
  return *s;
}

void ClearAndSwap(benchmark::State& state) {
  RenderSurface& s = surface();
  s.makeCurrent();
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.2f, 0.3f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    s.present();
    glFinish();
  }
}
BENCHMARK(ClearAndSwap)->Unit(benchmark::kMillisecond);

// The game from a fresh install, started at the loader as the program is, run until the first level
// scene is in and drawn.
struct Level {
  Level() {
    dataDir = std::filesystem::temp_directory_path() / ("skytoss_bench_render_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dataDir);
    HostOptions o;
    o.dataDir = dataDir.string();
    o.contentDir = SKYTOSS_SOURCE_CONTENT;
    host = skytoss::makeHeadlessGameHost(o, &surface());
    host->runtime().makeCurrent();
    SceneManager& scenes = SceneManager::current();
    scenes.loadSceneNow(0);
    // Scenes are read on a worker thread: frames paced in real time until the level is active.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (scenes.activeSceneIndex() < 1 && std::chrono::steady_clock::now() < until) {
      host->step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    host->step(10);
  }
  ~Level() {
    host.reset();
    std::filesystem::remove_all(dataDir);
  }
  std::filesystem::path dataDir;
  std::unique_ptr<HeadlessHost> host;
};

void counters(benchmark::State& state, const Renderer& r) {
  state.counters["draw_calls"] = r.stats().drawCalls;
  state.counters["meshes"] = r.stats().meshesDrawn;
}

void LevelDraw(benchmark::State& state) {
  Level level;
  Renderer& r = Renderer::current();
  if (SceneManager::current().activeSceneIndex() < 1) state.SkipWithError("the level scene never loaded");
  for (auto _ : state) {
    r.render();
    glFinish();
  }
  counters(state, r);
}
BENCHMARK(LevelDraw)->Unit(benchmark::kMillisecond);

void LevelFrame(benchmark::State& state) {
  Level level;
  Renderer& r = Renderer::current();
  if (SceneManager::current().activeSceneIndex() < 1) state.SkipWithError("the level scene never loaded");
  for (auto _ : state) {
    level.host->step();
    glFinish();
  }
  counters(state, r);
}
BENCHMARK(LevelFrame)->Unit(benchmark::kMillisecond);

}  // namespace
