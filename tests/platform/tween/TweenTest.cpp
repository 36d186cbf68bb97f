// The tween engine on a headless host: timing, delay, unscaled time, callbacks, targets, rotations.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/host/Host.h"
#include "platform/tween/Tween.h"

namespace sky {
namespace {

constexpr float Frame = 1.0f / 60.0f;

// The host is declared before the tweens reference because members are initialised in that order
// and the reference comes from the host's runtime. The log is shared between tests, so it is
// cleared for those that count errors.
class TweenTest : public ::testing::Test {
 protected:
  TweenTest() : tweens(host.runtime().install<Tweens>()) {
    host.runtime().makeCurrent();
    Log::clear();
  }
  Transform& make(const char* name = "Target") { return host.runtime().createObject(name).transform(); }

  HeadlessHost host;
  Tweens& tweens;
};

// The scale runs from 2 to 0.3 in x, so half way is 2 - 1.7 * 0.5 = 1.15. The last check is for
// exact equality: the final frame has to land on the target itself, with no rounding left from
// interpolation or summed frame times.
TEST_F(TweenTest, ReachesTheTargetExactlyAtItsDurationAndNotBefore) {
  Transform& t = make();
  t.setLocalScale(Vector3(2, 2, 2));
  TweenHandle h = tweenScale(t, Vector3(0.3f, 0.7f, 0.1f), 0.4f).withEase(Ease::Linear);
  host.step(12);  // 0.2 s: half way
  EXPECT_NEAR(t.localScale().x, 1.15f, 1e-4f);
  // After 23 of 24 frames x is about 0.371, still clearly above the target, so finishing a frame
  // early would fail.
  host.step(11);
  EXPECT_GT(t.localScale().x, 0.3f + 1e-3f);
  EXPECT_TRUE(h.active());
  host.step(1);  // 24 frames = 0.4 s
  EXPECT_EQ(t.localScale(), Vector3(0.3f, 0.7f, 0.1f));
  EXPECT_TRUE(h.completed());
  // A finished tween leaves the engine's active set, while its handle can still be asked for the
  // outcome.
  EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  Transform& t = make();
  tweenPosition(t, Vector3(10, 0, 0), 1.0f);
  host.step(30);
  // OutQuad gives 0.75 at half time, hence 7.5 of 10. A linear default would give 5.
  EXPECT_NEAR(t.position().x, 7.5f, 1e-3f);
}

TEST_F(TweenTest, WaitsForItsDelayAndReadsTheStartWhenTheDelayEnds) {
  Transform& t = make();
  tweenPositionY(t, 10.0f, 0.5f).withDelay(0.5f).withEase(Ease::Linear);
  host.step(15);
  t.setPosition(Vector3(3, 2, 1));  // moved during the delay: the tween starts from here
  // Frame 29 of a 30-frame delay, so nothing may have been written yet.
  host.step(14);
  EXPECT_EQ(t.position(), Vector3(3, 2, 1));
  // Frame 45 is 15 frames into a 30-frame tween: y is half way from 2 to 10, which is 6. A start
  // read at creation would have been 0 and given 5. Only y is driven, so x keeps the value set
  // during the delay.
  host.step(16);
  EXPECT_NEAR(t.position().y, 6.0f, 1e-3f);
  EXPECT_EQ(t.position().x, 3.0f);
  host.step(15);
  EXPECT_EQ(t.position(), Vector3(3, 10, 1));
}

// The 1.5 s is the delay plus the duration, so the delay must count unscaled time as well. The
// scaled tween is the control that shows the clock really stands still.
TEST_F(TweenTest, UnscaledTweenCompletesWhileTheTimeScaleIsZero) {
  Transform& unscaled = make("Unscaled");
  Transform& scaled = make("Scaled");
  int done = 0;
  tweenLocalPosition(unscaled, Vector3(0, 5, 0), 1.0f).withDelay(0.5f).onUnscaledTime().whenComplete([&] { ++done; });
  tweenLocalPosition(scaled, Vector3(0, 5, 0), 1.0f);
  host.runtime().clock().scale = 0;
  host.runFor(1.5f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(unscaled.localPosition(), Vector3(0, 5, 0));
  EXPECT_EQ(scaled.localPosition(), Vector3::zero());
}

// Three passes take 0.75 s. At 0.5 s two are over and the callback must still be waiting, since
// the end of a pass is not the end of the tween. The passes run 1 to 0, 0 to 1 and 1 to 0.
TEST_F(TweenTest, CompletionCallbackRunsOnceEvenWithLoops) {
  Transform& t = make();
  int done = 0;
  TweenHandle h = tweenScale(t, Vector3::zero(), 0.25f).repeated(3, LoopKind::Yoyo).whenComplete([&] { ++done; });
  host.runFor(0.5f);
  EXPECT_EQ(done, 0);
  host.runFor(2.0f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(t.localScale(), Vector3::zero());  // three passes of a yoyo end at the target
  // Completing a tween that has already finished must not call back again.
  h.kill(true);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KilledWithCompleteJumpsToTheEndAndCallsBack) {
  Transform& t = make();
  int done = 0;
  TweenHandle h = tweenPosition(t, Vector3(4, 0, 0), 2.0f).whenComplete([&] { ++done; });
  host.step(3);
  // The jump and the callback happen inside kill, as both are checked before another frame runs.
  // The later frames show that the engine does not finish it a second time.
  h.kill(true);
  EXPECT_EQ(t.position(), Vector3(4, 0, 0));
  EXPECT_EQ(done, 1);
  host.step(3);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, DestroyingTheTargetMidTweenStopsItQuietly) {
  SceneObject& obj = host.runtime().createObject("Doomed");
  SceneObject& valueOwner = host.runtime().createObject("ValueOwner");
  bool called = false;
  float value = 0;
  tweenScale(obj.transform(), Vector3::zero(), 1.0f).whenComplete([&] { called = true; });
  // A float tween has no object of its own to watch, so the last argument ties it to an owner.
  // Once that owner is destroyed, the getter and setter must no longer be called.
  tweenFloat([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f, &valueOwner);
  host.step(10);
  host.runtime().destroyNow(obj);
  host.runtime().destroyNow(valueOwner);
  float frozen = value;
  host.runFor(2.0f);
  EXPECT_FALSE(called);
  EXPECT_EQ(value, frozen);
  // Losing a target is an ordinary end: no completion callback and no logged error.
  EXPECT_TRUE(Log::errors().empty());
  EXPECT_EQ(tweens.activeCount(), 0u);
}

// Both kinds of tween on A are counted and stopped before their first frame. They are not
// completed, so its scale stays at one rather than jumping to zero.
TEST_F(TweenTest, KillTweensOfATargetLeavesOthers) {
  Transform& a = make("A");
  Transform& b = make("B");
  tweenScale(a, Vector3::zero(), 1.0f);
  tweenPosition(a, Vector3::one(), 1.0f);
  tweenScale(b, Vector3::zero(), 1.0f).withEase(Ease::Linear);
  EXPECT_EQ(tweens.killTweensOf(a), 2);
  host.runFor(0.5f);
  EXPECT_EQ(a.localScale(), Vector3::one());
  EXPECT_NEAR(b.localScale().x, 0.5f, 1e-3f);
}

// From 10 to 350 the short way is 20 degrees back through 0, and the long way is 340 degrees
// through 180. Angles read back in 0 to 360, so the distance from 0 is folded: 355 counts as 5.
TEST_F(TweenTest, WorldRotationTurnsTheShortWay) {
  Transform& t = make();
  t.setEulerAngles(Vector3(0, 10, 0));
  tweenWorldRotation(t, Vector3(0, 350, 0), 1.0f).withEase(Ease::Linear);
  float maxAway = 0;
  for (int i = 0; i < 60; ++i) {
    host.step();
    float y = t.eulerAngles().y;
    float fromZero = std::min(y, 360.0f - y);  // degrees from 0 either way
    maxAway = std::max(maxAway, fromZero);
    if (i == 29) {
      EXPECT_NEAR(fromZero, 0.0f, 0.05f);  // halfway it passes through 0
    }
  }
  EXPECT_LE(maxAway, 10.01f);
  EXPECT_NEAR(t.eulerAngles().y, 350.0f, 1e-3f);
}

TEST_F(TweenTest, WorldRotationOfAChildReachesTheWorldTarget) {
  Transform& parent = make("Parent");
  Transform& child = host.runtime().createObject("Child", &parent).transform();
  parent.setEulerAngles(Vector3(0, 45, 0));
  tweenWorldRotation(child, Vector3(-90, 0, 0), 0.2f);
  host.runFor(0.2f);
  // The target is a world rotation, so the parent's 45 degrees must be cancelled out of the
  // child's local one. Rotations are compared by the angle between them because Euler readings are
  // ambiguous at 90 degrees about x.
  Quaternion want = Quaternion::euler(-90, 0, 0);
  EXPECT_LT(Quaternion::angle(child.rotation(), want), 0.01f);
}

// InBack is about -0.088 at half time, which puts y near +132 on its way to -1500. An engine that
// clamped eased progress to 0 to 1 would lose this swing.
TEST_F(TweenTest, BackEaseOvershootsBeforeLanding) {
  Transform& t = make();
  tweenPositionY(t, -1500.0f, 0.5f).withEase(Ease::InBack);
  float highest = 0;
  for (int i = 0; i < 30; ++i) {
    host.step();
    highest = std::max(highest, t.position().y);
  }
  EXPECT_GT(highest, 1.0f);  // pulled the other way first
  EXPECT_EQ(t.position().y, -1500.0f);
}

// The start comes from the getter: green goes from 0 to 0.5 and alpha from 1 to 0, giving 0.25 and
// 0.5 half way.
TEST_F(TweenTest, ColourThroughASetter) {
  Color c = Color::black();
  tweenColor([&] { return c; }, [&](const Color& v) { c = v; }, Color(1, 0.5f, 0, 0), 1.0f).withEase(Ease::Linear);
  host.runFor(0.5f);
  EXPECT_NEAR(c.g, 0.25f, 1e-3f);
  EXPECT_NEAR(c.a, 0.5f, 1e-3f);
  host.runFor(0.5f);
  EXPECT_EQ(c, Color(1, 0.5f, 0, 0));
}

// The exception must not escape from step. Ending the tween at the first throw is what keeps both
// counts at 1 over five frames, instead of an error per frame.
TEST_F(TweenTest, AnErrorInASetterIsReportedOnceAndEndsTheTween) {
  int calls = 0;
  tweenFloat([] { return 0.0f; }, [&](float) { ++calls; throw MissingObjectError("gone"); }, 1.0f, 1.0f);
  host.step(5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Log::errors().size(), 1u);
}

// The two effects share a transform but drive different properties, so they can overlap. The
// largest distance is tracked because the end state alone would also fit an effect that never
// moved anything.
TEST_F(TweenTest, ShakesAndPunchesComeBackToTheStart) {
  Transform& t = make();
  t.setLocalPosition(Vector3(1, 2, 3));
  tweenShakePosition(t, 0.5f, Vector3(1, 1, 0));
  tweenPunchScale(t, Vector3(0.5f, 0.5f, 0.5f), 0.5f);
  float moved = 0;
  for (int i = 0; i < 30; ++i) {
    host.step();
    moved = std::max(moved, Vector3::distance(t.localPosition(), Vector3(1, 2, 3)));
  }
  EXPECT_GT(moved, 0.2f);
  EXPECT_EQ(t.localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(t.localScale(), Vector3::one());
}

TEST_F(TweenTest, RestartPutsTheValueBackAndReplays) {
  Transform& t = make();
  // Keeping the tween after completion is what lets the handle restart it later.
  TweenHandle h = tweenLocalPosition(t, Vector3(2, 0, 0), 0.5f).keptAfterCompletion();
  host.runFor(0.5f);
  EXPECT_TRUE(h.completed());
  h.restart();
  // The start value is back as soon as restart returns, before another frame is run.
  EXPECT_EQ(t.localPosition(), Vector3::zero());
  host.step(1);
  EXPECT_GT(t.localPosition().x, 0.0f);
  host.runFor(0.5f);
  EXPECT_EQ(t.localPosition(), Vector3(2, 0, 0));
}

// Uses a plain test, since the fixture would install the engine. The bare host is made current so
// that the lookup happens there, and the error text must name the missing type.
TEST(TweensService, MissingEngineIsANamedError) {
  HeadlessHost bare;
  bare.runtime().makeCurrent();
  Transform& t = bare.runtime().createObject("X").transform();
  try {
    tweenScale(t, Vector3::zero(), 1.0f);
    ADD_FAILURE() << "a tween started with no engine";
  } catch (const MissingObjectError& e) {
    EXPECT_STREQ(e.what(), "No Tweens is installed in the running host.");
  }
}

}  // namespace
}  // namespace sky
