// Cost of one frame with 1,000 running tweens and 200 objects playing clips.
#include <benchmark/benchmark.h>

#include "platform/animation/AnimationPlayers.h"
#include "platform/core/Runtime.h"
#include "platform/host/Host.h"
#include "platform/tween/Tween.h"

namespace sky {
namespace {

// Measures a host step under four loads: tweens and clips together, each alone, and neither. The
// tween and animation systems are installed first, then the objects are created and their motions
// started, and only after two warm-up steps does timing begin. The clip built here is shared by
// all the animated objects. Both systems are present even in the empty run, so subtracting its
// time leaves the cost of the motions themselves.
std::shared_ptr<AnimationClip> swing() {
  auto c = std::make_shared<AnimationClip>();
  c->name = "Swing";
  c->length = 2.0f;
  c->wrap = WrapMode::PingPong;
  ClipCurve rot{"Needle", ClipProperty::Rotation, 0, Interpolation::Smooth,
                {{0, Vector3(0, 0, -60)}, {1, Vector3(0, 0, 10)}, {2, Vector3(0, 0, 60)}}};
  ClipCurve pos{"", ClipProperty::Position, 0, Interpolation::Linear, {{0, Vector3::zero()}, {2, Vector3(0, 1, 0)}}};
  ClipCurve scale{"Needle", ClipProperty::Scale, 0, Interpolation::Linear, {{0, Vector3::one()}, {2, Vector3(2, 2, 2)}}};
  c->curves = {rot, pos, scale};
  return c;
}

void populate(HeadlessHost& host, int tweenCount, int animatedCount) {
  Runtime& rt = host.runtime();
  rt.makeCurrent();
  for (int i = 0; i < tweenCount; ++i) {
    Transform& t = rt.createObject("Tweened").transform();
    // With 1,000 tweens each kind gets 250. Every kind repeats, because a tween that ended during
    // the run would leave later frames with less work.
    switch (i % 4) {
      case 0: tweenScale(t, Vector3(2, 2, 2), 1.0f).repeated(-1, LoopKind::Yoyo); break;
      case 1: tweenWorldRotation(t, Vector3(0, 170, 0), 1.5f).repeated(-1, LoopKind::Yoyo); break;
      case 2: tweenPositionY(t, 10.0f, 0.7f).withEase(Ease::InBack).repeated(-1); break;
      case 3: tweenShakePosition(t, 0.5f, Vector3(1, 1, 0)).repeated(-1); break;
    }
  }
  auto clip = swing();
  for (int i = 0; i < animatedCount; ++i) {
    SceneObject& o = rt.createObject("Gauge");
    // The child's name has to match the "Needle" that two of the clip's curves are addressed to.
    rt.createObject("Needle", &o.transform());
    auto& p = o.addComponent<ClipPlayer>();
    p.addClip(clip).setNormalizedSpeed(1.25f);
    p.play("Swing");
  }
  // Two untimed steps keep the work of starting tweens and clips out of the figures.
  host.step(2);
}

void frame(benchmark::State& state, int tweens, int animated) {
  HeadlessHost host;
  host.runtime().install<Tweens>();
  host.runtime().install<AnimationSystem>();
  populate(host, tweens, animated);
  for (auto _ : state) host.step();
  // The library divides the count by the measured time: 2,000 steps in 0.5 s would show as 4,000
  // frames per second.
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Frame_1000Tweens_200Animated(benchmark::State& s) { frame(s, 1000, 200); }
void BM_Frame_1000Tweens(benchmark::State& s) { frame(s, 1000, 0); }
void BM_Frame_200Animated(benchmark::State& s) { frame(s, 0, 200); }
void BM_Frame_Empty(benchmark::State& s) { frame(s, 0, 0); }

BENCHMARK(BM_Frame_1000Tweens_200Animated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_1000Tweens)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_200Animated)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame_Empty)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky
