// An offscreen 1080x1920 frame of 300 lit meshes against a bare clear-and-swap frame of the same size.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

#include "platform/core/SceneObject.h"
#include "platform/host/Host.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshView.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"

using namespace sky;

namespace {

// Both benchmarks draw into one offscreen surface, made on first use and kept until the program
// ends, so it outlives each host that holds a pointer to it. The bare benchmark talks to GL
// directly, while the mesh benchmark builds its scene once and then lets the host's step drive the
// renderer. In both, an iteration ends with glFinish.
constexpr int kWidth = 1080, kHeight = 1920;

RenderSurface& surface() {
  static std::unique_ptr<RenderSurface> s = createOffscreenSurface(kWidth, kHeight);
  return *s;
}

void BM_ClearAndSwap(benchmark::State& state) {
  RenderSurface& s = surface();
  s.makeCurrent();
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.2f, 0.3f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    s.present();
    glFinish();  // both frames wait for the GPU, so the times compare work done
  }
}
BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond);

void BM_Frame300Meshes(benchmark::State& state) {
  HeadlessHost host;
  Renderer& r = host.runtime().install<Renderer>(host.input(), RenderBackendKind::Gl, &surface());
  r.settings().sky = Material::skyGradient(Color(0.3f, 0.5f, 0.9f), Color(0.8f, 0.9f, 1.0f), Color(0.9f, 0.9f, 0.9f));
  r.settings().fog = true;
  r.settings().fogEnd = 120;
  Runtime& rt = host.runtime();
  SceneObject& cam = rt.createObject("camera");
  cam.transform().setPosition({0, 8, -30});
  cam.transform().lookAt({0, 0, 10});
  cam.addComponent<Camera>().fieldOfView = 70;
  rt.createObject("sun").addComponent<Light>().transform().setEulerAngles({50, -30, 0});
  std::shared_ptr<MeshData> shapes[] = {meshes::box(), meshes::sphere(0.5f, 16, 10), meshes::cylinder(0.5f, 1.0f, 16),
                                        meshes::capsule(0.4f, 1.5f, 12, 4)};
  std::shared_ptr<Material> looks[6];
  // The factors keep each channel between 0 and 1: at i = 5 red is 0.85 and green is 0.3.
  for (int i = 0; i < 6; ++i) looks[i] = Material::make(Color(0.2f + 0.13f * i, 0.9f - 0.12f * i, 0.4f));
  for (int i = 0; i < 300; ++i) {
    SceneObject& o = rt.createObject("prop");
    // Spreads the props over x from -19 to 19, y from 0 to 2 and z from 0 to 30. For i = 299 that
    // gives (19, 2, 29).
    o.transform().setPosition({static_cast<float>(i % 20) * 2.0f - 19, static_cast<float>((i / 20) % 3),
                               static_cast<float>(i / 60) * 6.0f + static_cast<float>(i % 7)});
    o.transform().setEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
    // Indices modulo 4 and modulo 6 repeat together every 12 props, so there are 12 pairs of mesh
    // and material, each used 25 times.
    o.addComponent<MeshView>(shapes[i % 4], looks[i % 6]);
  }
  // An untimed first step keeps first-frame work out of the measured loop.
  host.step();
  for (auto _ : state) {
    host.step();
    glFinish();
  }
  state.counters["drawCalls"] = r.stats().drawCalls;
  state.counters["meshes"] = r.stats().meshesDrawn;
}
BENCHMARK(BM_Frame300Meshes)->Unit(benchmark::kMillisecond);

}  // namespace
