// The frame order of the host: one frame's phases, journaled by real components, sequences, tweens,
// animation, physics, destruction and a scene load, compared with the platform's documented order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimationPlayers.h"
#include "platform/animation/ClipEvent.h"
#include "platform/content/ContentTestTypes.h"
#include "platform/core/FrameSystem.h"
#include "platform/host/Host.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/Tween.h"

namespace sky {
namespace {

using test::HookLog;

void note(const std::string& what) { HookLog::journal().push_back(what); }

/// Journals every hook of the frame a component has, and runs one sequence of each kind of wait.
class PhaseProbe : public Component {
  SKY_COMPONENT(PhaseProbe)
 public:
  void onCreated() override {
    startSequence(everyFrame());
    startSequence(everyEndOfFrame());
  }
  void onPhysicsStep() override { note("physics-step routine"); }
  void onTriggerEnter(const Contact&) override { note("trigger enter"); }
  void onFrame() override { note("per-frame"); }
  void onLateFrame() override { note("late per-frame"); }
  void animationEvent() { note("animation event"); }

 private:
  Sequence everyFrame() {
    for (;;) {
      co_await nextFrame();
      note("sequence resumed");
    }
  }
  Sequence everyEndOfFrame() {
    for (;;) {
      co_await endOfFrame();
      note("end-of-frame sequence");
    }
  }
};

/// Journals its first frame.
class FirstFrameProbe : public Component {
  SKY_COMPONENT(FirstFrameProbe)
 public:
  void onFirstFrame() override { note("first frame"); }
};

/// Journals its destruction.
class DestroyProbe : public Component {
  SKY_COMPONENT(DestroyProbe)
 public:
  void onDestroyed() override { note("destroyed"); }
};

/// Journals the physics step after the world's own, and the render phase (the headless host has no renderer).
class SystemProbe : public FrameSystem {
 public:
  void physicsStep(float) override { note("physics step"); }
  void render() override { note("render"); }
};

/// Journals each poll of the input.
class InputProbe : public InputSource {
 public:
  void pump(InputState&) override { note("input polled"); }
};

void registerProbeTypes() {
  test::registerTestTypes();
  types().component<PhaseProbe>().method("animationEvent", &PhaseProbe::animationEvent);
  types().component<DestroyProbe>();
  types().component<FirstFrameProbe>();
}

class FrameOrderTest : public ::testing::TestWithParam<float> {
 protected:
  static HostOptions options() {
    HostOptions o;
    o.contentDir = std::string(SKYTOSS_TEST_DATA) + "/content";
    return o;
  }
  void SetUp() override {
    registerProbeTypes();
    test::Keeper::instance = nullptr;  // the loader scene's keeper of an earlier host is gone
    host.runtime().install<Tweens>();
    host.runtime().install<AnimationSystem>();
    host.runtime().install<PhysicsWorld>();
    host.runtime().install<SystemProbe>();
    host.addInputSource(&inputProbe);
    host.runtime().install<SceneManager>(host.options().contentDir).loadSceneNow(0);

    // Everything survives the scene load at the end of the frame, except what the load replaces.
    Runtime& rt = host.runtime();
    SceneObject& probe = rt.createObject("Probe");
    rt.keepAcrossSceneLoads(probe);
    BoxCollider& zone = probe.addComponent<BoxCollider>();
    zone.size = {2, 2, 2};
    zone.trigger = true;
    zone.apply();
    probe.addComponent<PhaseProbe>();
    auto& player = probe.addComponent<ClipPlayer>();
    // A frame to start the probe: physics-step routines run for components past their first frame.
    host.frame(0.02f);

    // What the next frame is to do.
    SceneObject& body = rt.createObject("Body", &probe.transform());
    body.addComponent<BoxCollider>().apply();
    RigidBody& rb = body.addComponent<RigidBody>();
    rb.useGravity = false;
    rb.apply();
    rt.createObject("Newcomer", &probe.transform()).addComponent<FirstFrameProbe>();

    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Cue";
    clip->length = 100;
    ClipEvent cue;
    cue.time = 0;
    cue.call.method = "animationEvent";
    clip->events.push_back(cue);
    player.addClip(clip);
    player.play("Cue");

    tweenFloat([this] { return value; }, [](float) { note("tween"); }, 1, 100, &probe);

    SceneObject& victim = rt.createObject("Victim", &probe.transform());
    victim.addComponent<DestroyProbe>();
    rt.destroyAtEndOfFrame(victim);

    SceneManager::current().loadScene("Level1");
    HookLog::journal().clear();
  }

  /// The documented order of one frame with `steps` fixed physics steps, the trigger entered in the first.
  static std::vector<std::string> documentedOrder(int steps) {
    std::vector<std::string> order = {"input polled"};
    for (int i = 0; i < steps; ++i) {
      order.push_back("physics-step routine");
      if (i == 0) order.push_back("trigger enter");  // contacts are delivered after the step that made them
      order.push_back("physics step");
    }
    for (const char* phase : {"first frame", "per-frame", "sequence resumed", "tween", "animation event",
                              "late per-frame", "render", "end-of-frame sequence", "destroyed",
                              "created Gauge", "created Needle"})
      order.push_back(phase);
    return order;
  }

  InputProbe inputProbe;  // outlives the host that pumps it
  float value = 0;
  HeadlessHost host{options()};
};

TEST_P(FrameOrderTest, OneFrameRunsItsPhasesInTheDocumentedOrder) {
  const float frame = GetParam();
  host.frame(frame);
  const int steps = static_cast<int>(frame / 0.02f + 1e-4f);
  EXPECT_EQ(HookLog::journal(), documentedOrder(steps));
  ASSERT_EQ(SceneManager::current().activeSceneIndex(), 1);
}

// A frame of one fixed step, and a long irregular one at the platform's cap (16 steps of 0.02 s).
INSTANTIATE_TEST_SUITE_P(FrameLengths, FrameOrderTest, ::testing::Values(0.02f, 1.0f / 3.0f));

}  // namespace
}  // namespace sky
