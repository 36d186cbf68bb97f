// Clips, the clip player and the state-machine player on a headless host, with events through the registry.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/animation/AnimationPlayers.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/MeshSource.h"
#include "platform/core/Runtime.h"
#include "platform/host/Host.h"

namespace sky {
namespace {

constexpr float Frame = 1.0f / 60.0f;

/// Counts the calls an animation event makes.
class Jumper final : public Component {
  SKY_COMPONENT(Jumper)
 public:
  int jumps = 0;
  // The events here pass 3 or 7 at most, so -1 shows that land() was not called.
  int lastArgument = -1;
  void doTheBigJump() { ++jumps; }
  void land(int n) { lastArgument = n; }
  // Destroys the object that owns this component while the call is still running, so nothing may
  // use a member after this line.
  void vanish() { object().runtime().destroyNow(object()); }
};

/// A mesh stand-in with three blend shapes.
class Skin final : public Component, public BlendShapeTarget {
  SKY_COMPONENT(Skin)
 public:
  float weights[3] = {0, 0, 0};
  int blendShapeCount() const override { return 3; }
  float blendShapeWeight(int i) const override { return weights[i]; }
  void setBlendShapeWeight(int i, float w) override { weights[i] = w; }
};

// The fixture calls this for each test, but the static is initialised once per process, so the
// types are registered a single time. The strings given to method() are the names that clip events
// call.
void registerTestTypes() {
  static bool done = [] {
    types().component<Jumper>().method("doTheBigJump", &Jumper::doTheBigJump).method("land", &Jumper::land)
        .method("vanish", &Jumper::vanish);
    types().component<Skin>();
    return true;
  }();
  (void)done;
}

// The needle turns evenly from -60 to 60 degrees, so at time t it stands at -60 + 120 * t /
// length; a quarter of the way gives -30. The curve's path names a child, so the player's object
// needs a "Needle" below it, as gauge() makes.
std::shared_ptr<AnimationClip> swingClip(float length, WrapMode wrap) {
  auto c = std::make_shared<AnimationClip>();
  c->name = "Swing";
  c->length = length;
  c->wrap = wrap;
  ClipCurve rot;
  rot.path = "Needle";
  rot.property = ClipProperty::Rotation;
  rot.keys = {{0, Vector3(0, 0, -60)}, {length, Vector3(0, 0, 60)}};
  c->curves.push_back(rot);
  return c;
}

// The curve's path stays empty, which makes it move the player's own object. takeOff is in clip
// seconds, before the playing speed is applied, and a value past length gives an event that no
// pass reaches.
std::shared_ptr<AnimationClip> jumpClip(float length, float takeOff) {
  auto c = std::make_shared<AnimationClip>();
  c->name = "BigJump";
  c->length = length;
  ClipCurve pos;
  pos.property = ClipProperty::Position;
  pos.keys = {{0, Vector3::zero()}, {length, Vector3(0, 1, 0)}};
  c->curves.push_back(pos);
  ClipEvent e;
  e.time = takeOff;
  e.call.method = "doTheBigJump";
  c->events.push_back(e);
  return c;
}

class AnimationTest : public ::testing::Test {
 protected:
  AnimationTest() {
    registerTestTypes();
    host.runtime().install<AnimationSystem>();
    host.runtime().makeCurrent();
    // Some tests assert on what was logged, so messages from earlier tests must not remain.
    Log::clear();
  }
  SceneObject& gauge() {
    SceneObject& g = host.runtime().createObject("PowerBar");
    host.runtime().createObject("Needle", &g.transform());
    return g;
  }
  HeadlessHost host;
};

// Normalised speed counts passes per second: at 1.25, a run of 0.4 s covers 0.4 * 1.25 = 0.5 of
// the clip, whether that lasts 0.5 s or 3.7 s. At the end of the pass, after 0.8 s, the time reads
// 1 and not 0.
TEST_F(AnimationTest, NormalisedSpeedMakesOnePassTakeItsShareOfASecondWhateverTheLength) {
  for (float length : {2.0f, 0.5f, 3.7f}) {
    SCOPED_TRACE(length);
    SceneObject& g = gauge();
    auto& player = g.addComponent<ClipPlayer>();
    player.addClip(swingClip(length, WrapMode::Loop), "PowerBarAnim3D").setNormalizedSpeed(1.25f);
    EXPECT_FLOAT_EQ(player.slot("PowerBarAnim3D").normalizedSpeed(), 1.25f);
    player.play("PowerBarAnim3D");
    host.runFor(0.4f);
    EXPECT_NEAR(player.normalizedTime(), 0.5f, 1e-4f);
    host.runFor(0.4f);
    EXPECT_NEAR(player.normalizedTime(), 1.0f, 1e-4f);
    host.runtime().destroyNow(g);
  }
}

TEST_F(AnimationTest, StopKeepsThePose) {
  SceneObject& g = gauge();
  Transform& needle = g.transform().child(0);
  auto& player = g.addComponent<ClipPlayer>();
  player.addClip(swingClip(1.0f, WrapMode::PingPong));
  player.play("Swing");
  host.step(15);  // a quarter of the way: -30 degrees
  player.stop();
  EXPECT_FALSE(player.playing());
  float z = needle.eulerAngles().z;
  // Euler angles read back in the range 0 to 360, so -30 comes out as 330.
  EXPECT_NEAR(z, 330.0f, 0.01f);
  host.step(30);
  EXPECT_EQ(needle.eulerAngles().z, z);
}

TEST_F(AnimationTest, WrapModesPlaceThePlayhead) {
  struct Case {
    WrapMode wrap;
    float after;  // seconds played of a 1 s clip
    float needleZ;
    bool playing;
  };
  // Once and Clamp both rest on the last key, 60, but Clamp still counts as playing. Loop at 1.25
  // s is 0.25 s into its second pass, at -30, read back as 330. PingPong at 1.25 s is on its way
  // back at 0.75 s of the clip: -60 + 120 * 0.75 = 30.
  const Case cases[] = {
      {WrapMode::Once, 1.5f, 60, false},   {WrapMode::Loop, 1.25f, -30 + 360, true},
      {WrapMode::PingPong, 1.25f, 30, true}, {WrapMode::Clamp, 1.5f, 60, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(wrapModeName(c.wrap));
    SceneObject& g = gauge();
    auto& player = g.addComponent<ClipPlayer>();
    player.addClip(swingClip(1.0f, c.wrap));
    player.play("Swing");
    host.runFor(c.after);
    EXPECT_NEAR(g.transform().child(0).eulerAngles().z, c.needleZ, 0.01f);
    EXPECT_EQ(player.playing(), c.playing);
    host.runtime().destroyNow(g);
  }
}

TEST_F(AnimationTest, TakeOffEventCallsItsMethodOncePerPass) {
  SceneObject& strong = host.runtime().createObject("StrongCharacter");
  auto& jumper = strong.addComponent<Jumper>();
  auto& player = strong.addComponent<ClipPlayer>();
  auto clip = jumpClip(1.0f, 0.5f);
  clip->wrap = WrapMode::Loop;
  player.addClip(clip);
  player.play("BigJump");
  host.runFor(0.45f);
  EXPECT_EQ(jumper.jumps, 0);
  host.step(6);  // past 0.5 s
  EXPECT_EQ(jumper.jumps, 1);
  host.runFor(0.4f);
  EXPECT_EQ(jumper.jumps, 1);
  host.runFor(3.0f);  // three more passes
  // By now about 3.95 s have played, and the event at 0.5 s of each pass was crossed at 0.5, 1.5,
  // 2.5 and 3.5 s.
  EXPECT_EQ(jumper.jumps, 4);
  // One long frame that spans two passes still calls once per pass.
  host.frame(0.3f);
  host.frame(0.3f);
  host.frame(0.3f);
  host.frame(0.3f);
  // The long frames end near 4.25, 4.55, 4.85 and 5.15 s. The second crosses the event at 4.5 s;
  // the last crosses the end of a pass, which must not repeat it.
  EXPECT_EQ(jumper.jumps, 5);
}

TEST_F(AnimationTest, EventWithAnArgumentAndEventWithNoReceiver) {
  SceneObject& obj = host.runtime().createObject("Lander");
  auto& jumper = obj.addComponent<Jumper>();
  auto& player = obj.addComponent<ClipPlayer>();
  // An event at time 0 lies on the very start of the pass and must still be called when playing
  // begins.
  auto clip = jumpClip(0.5f, 0.0f);
  clip->events[0].call.method = "land";
  clip->events[0].call.argument = 7;
  ClipEvent nobody;
  nobody.time = 0.25f;
  nobody.call.method = "noSuchMethod";
  clip->events.push_back(nobody);
  player.addClip(clip);
  player.play("BigJump");
  host.runFor(0.5f);
  EXPECT_EQ(jumper.lastArgument, 7);
  // A method that nobody on the object has is reported in the log but is not an error, and the
  // clip plays on.
  EXPECT_TRUE(Log::contains("noSuchMethod"));
  EXPECT_TRUE(Log::errors().empty());
}

TEST_F(AnimationTest, BlendShapeCurvesSetWeights) {
  SceneObject& body = host.runtime().createObject("Body");
  auto& skin = body.addComponent<Skin>();
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "Flex";
  ClipCurve w;
  w.property = ClipProperty::BlendShape;
  w.blendShape = 1;
  // A weight is a single number and is kept in x. Halfway between the keys it is 50, and the
  // weights of shapes without a curve stay untouched.
  w.keys = {{0, Vector3(0, 0, 0)}, {1, Vector3(100, 0, 0)}};
  clip->curves.push_back(w);
  auto& player = body.addComponent<ClipPlayer>();
  player.addClip(clip);
  player.play("Flex");
  host.runFor(0.5f);
  EXPECT_NEAR(skin.blendShapeWeight(1), 50.0f, 0.01f);
  EXPECT_EQ(skin.blendShapeWeight(0), 0.0f);
}

TEST_F(AnimationTest, SmoothCurvesPassThroughTheirKeysAndEaseAtTheEnds) {
  ClipCurve c;
  c.interpolation = Interpolation::Smooth;
  c.keys = {{0, Vector3(0, 0, 0)}, {1, Vector3(10, 0, 0)}, {2, Vector3(0, 0, 0)}};
  EXPECT_EQ(c.evaluate(1).x, 10.0f);
  EXPECT_NEAR(c.evaluate(0.5f).x, 5.0f, 1e-4f);  // symmetric segment with flat ends
  EXPECT_LT(c.evaluate(0.1f).x, 1.0f);           // slower than linear out of the first key
  EXPECT_EQ(c.evaluate(-1).x, 0.0f);
  // Read linearly, the same keys give 10 * 0.1 = 1 at 0.1 s, the value the smooth curve had to
  // stay under.
  c.interpolation = Interpolation::Linear;
  EXPECT_NEAR(c.evaluate(0.1f).x, 1.0f, 1e-5f);
}

// ---- state machine ----

std::shared_ptr<AnimationController> launcherController() {
  auto c = std::make_shared<AnimationController>();
  c->name = "Strong";
  auto idle = jumpClip(1.0f, 0.9f);
  idle->events.clear();
  c->states.push_back({"Idle", idle, 1.0f, true, ""});
  // The event at 10 s lies far beyond the 0.5 s clip, so this state makes no calls and serves to
  // test the transition back to Idle.
  c->states.push_back({"Jump", jumpClip(0.5f, 10.0f), 1.0f, false, "Idle"});
  c->states.push_back({"BigJump", jumpClip(1.0f, 0.6f), 2.0f, false, ""});
  c->states.back().clip = jumpClip(1.0f, 0.6f);
  return c;
}

TEST_F(AnimationTest, StateEndsAndTakesItsTransition) {
  SceneObject& obj = host.runtime().createObject("Strong");
  auto& sm = obj.addComponent<StateMachinePlayer>();
  sm.controller = launcherController();
  // The controller names no initial state, so the first step enters the first one in its list.
  host.step();
  EXPECT_EQ(sm.currentState(), "Idle");
  sm.play("Idle");
  sm.play("Jump");
  // play() switches at once, without waiting for a frame, and the later of two calls wins.
  EXPECT_EQ(sm.currentState(), "Jump");
  host.runFor(0.45f);
  // Jump lasts 0.5 s at speed 1: at 0.45 s it is still running, and at 0.55 s it has ended and
  // gone to its next state.
  EXPECT_EQ(sm.currentState(), "Jump");
  host.runFor(0.1f);
  EXPECT_EQ(sm.currentState(), "Idle");
}

TEST_F(AnimationTest, StateEventFiresOncePerPassAndPlayRestarts) {
  SceneObject& obj = host.runtime().createObject("Strong");
  auto& jumper = obj.addComponent<Jumper>();
  auto& sm = obj.addComponent<StateMachinePlayer>();
  sm.controller = launcherController();
  sm.play("BigJump");  // speed 2: take-off at 0.3 s
  // Clip time runs at twice real time: 0.25 s reaches 0.5, short of the event at 0.6, and 0.35 s
  // reaches 0.7, past it.
  host.runFor(0.25f);
  EXPECT_EQ(jumper.jumps, 0);
  host.runFor(0.1f);
  EXPECT_EQ(jumper.jumps, 1);
  host.runFor(1.0f);
  EXPECT_EQ(jumper.jumps, 1);  // ended, holds its pose, no transition
  EXPECT_TRUE(sm.stateEnded());
  EXPECT_NEAR(obj.transform().localPosition().y, 1.0f, 1e-6f);
  sm.play("BigJump");  // the same state again starts over
  EXPECT_NEAR(sm.normalizedTime(), 0.0f, 1e-6f);
  host.runFor(0.35f);
  EXPECT_EQ(jumper.jumps, 2);
}

TEST_F(AnimationTest, UnknownStateOrClipIsANamedError) {
  SceneObject& obj = host.runtime().createObject("Strong");
  auto& sm = obj.addComponent<StateMachinePlayer>();
  sm.controller = launcherController();
  try {
    sm.play("Fly");
    FAIL();
  } catch (const MissingKeyError& e) {
    EXPECT_NE(std::string(e.what()).find("'Fly'"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("'Strong'"), std::string::npos);
  }
  auto& cp = obj.addComponent<ClipPlayer>();
  EXPECT_THROW(cp.play("PowerBarAnim3D"), MissingKeyError);
}

TEST_F(AnimationTest, AnEventThatDestroysItsObjectStopsTheRestOfThePass) {
  SceneObject& obj = host.runtime().createObject("Doomed");
  auto& jumper = obj.addComponent<Jumper>();
  auto& player = obj.addComponent<ClipPlayer>();
  auto clip = jumpClip(1.0f, 0.2f);
  clip->events[0].call.method = "vanish";
  ClipEvent later = clip->events[0];
  later.time = 0.21f;
  later.call.method = "doTheBigJump";
  clip->events.push_back(later);
  player.addClip(clip);
  player.play("BigJump");
  // The component is gone after the frame, so reading jumper would touch freed memory. The Ref is
  // taken beforehand and turns false once its target is destroyed.
  Ref<Jumper> j(jumper);
  host.frame(0.3f);  // both events fall in this frame; the first destroys the object
  EXPECT_FALSE(j);
  EXPECT_TRUE(Log::errors().empty());
  // More frames run after the destruction to show that the animation system does not go on
  // updating the destroyed player.
  host.step(30);
}

}  // namespace
}  // namespace sky
