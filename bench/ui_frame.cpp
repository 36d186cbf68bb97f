// One host frame of a user interface of 50 widgets and 20 texts: layout, event system and painting.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/host/Host.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace sky;

namespace {

// Builds one fixed interface and times host steps over it in two ways: without a renderer but with
// taps, and with a renderer drawing to an offscreen surface. The panel and its 49 icons make up
// the 50 widgets, and the texts hang directly under the canvas. Each benchmark installs its
// systems before building the widgets, then takes a few untimed steps so that first-frame work
// stays out of the loop.
void buildShop(Runtime& rt) {
  Canvas& canvas = rt.createObject("canvas").addComponent<Canvas>();
  SceneObject& panel = rt.createObject("bottomPanel", &canvas.transform());
  RectBox& pr = panel.addComponent<RectBox>();
  pr.anchorMin = {0, 0};
  pr.anchorMax = {1, 0};
  pr.pivot = {0.5f, 0};
  pr.sizeDelta = {0, 900};
  panel.addComponent<Image>().color = Color(0.2f, 0.3f, 0.8f);
  for (int i = 0; i < 49; ++i) {
    SceneObject& o = rt.createObject("icon" + std::to_string(i), &panel.transform());
    RectBox& r = o.addComponent<RectBox>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.sizeDelta = {100, 100};
    // Lays the icons out in 7 columns and 7 rows. The first is at (-480, 100) and the last, i =
    // 48, at (420, 760).
    o.transform().setLocalPosition({float(-480 + (i % 7) * 150), float(100 + (i / 7) * 110), 0});
    Image& img = o.addComponent<Image>();
    img.color = Color(1, 0.8f, 0.2f);
    // Gives 17 of the 49 icons a radial fill, so both kinds of image are in the mix.
    if (i % 3 == 0) {
      img.fill = ImageFill::Radial;
      img.setFillAmount(0.6f);
    }
    // Even indices can be pressed and odd ones cannot: 25 against 24.
    o.addComponent<Button>().interactable = i % 2 == 0;
  }
  for (int i = 0; i < 20; ++i) {
    SceneObject& o = rt.createObject("text" + std::to_string(i), &canvas.transform());
    RectBox& r = o.addComponent<RectBox>();
    r.anchorMin = r.anchorMax = {0.5f, 1};
    r.sizeDelta = {900, 60};
    // Lines are 60 high and 70 apart, from y = 1900 down to y = 570.
    o.transform().setLocalPosition({540, float(1900 - i * 70), 0});
    Text& t = o.addComponent<Text>();
    t.text = "Strength (" + std::to_string(i) + ") $1.5K";
    t.fontSize = 48;
    t.alignment = TextAlign::MiddleCenter;
  }
}

// Layout and the event system alone (the headless host): a tap every few frames.
void UiFrameHeadless(benchmark::State& state) {
  HeadlessHost host;
  host.runtime().install<UiSystem>(host.input(), false);
  buildShop(host.runtime());
  host.step(2);
  int n = 0;
  for (auto _ : state) {
    // The counter is raised before the test, so taps come on passes 4, 8, 12 and so on, each
    // queued ahead of the step that follows it.
    if (++n % 4 == 0) host.script().tap({100, 100});
    host.step();
    benchmark::DoNotOptimize(host.input().pointerOverWidget());
  }
}
BENCHMARK(UiFrameHeadless)->Unit(benchmark::kMicrosecond);

// The same frame painted through the GL renderer onto a 1080x1920 offscreen surface, against a bare
// frame of that surface with no user interface.
void UiFrameDrawn(benchmark::State& state) {
  const bool withUi = state.range(0) != 0;
  // Declared before the host so that it is destroyed after it. The renderer is handed only a raw
  // pointer.
  auto surface = createOffscreenSurface(1080, 1920);
  HeadlessHost host;
  Renderer& renderer = host.runtime().install<Renderer>(host.input(), RenderBackendKind::Gl, surface.get());
  // Installed in the bare variant too, so the two runs differ by the widgets alone.
  host.runtime().install<UiSystem>(host.input(), true);
  if (withUi) buildShop(host.runtime());
  host.step(3);
  for (auto _ : state) host.step();
  state.counters["quads"] = double(renderer.overlay().quads().size());
}
BENCHMARK(UiFrameDrawn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
