// Collecting greens, the counter text, and the banner written when a traversal finishes.
#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Text.h"
#include "spline/Collectible.h"
#include "spline/GreensCounter.h"
#include "spline/TraverseSpline.h"
#include "spline/WinLoseCondition.h"
#include "SplineFixtures.h"

using namespace skytoss;
using namespace spline_test;

namespace {

// A fixed frame of 0.02 seconds makes the distance covered in a step predictable, which
// finishTraversal depends on.
sky::HostOptions fixedFrames() {
  sky::HostOptions o;
  o.frameTime = 0.02f;
  return o;
}

struct Greens {
  // The world is installed into the host's runtime, so host has to be declared before world:
  // members are initialised in declaration order, and world is a reference obtained through host.
  Greens() : host(fixedFrames()), world(host.runtime().install<sky::PhysicsWorld>()) {}

  WinLoseCondition& condition() {
    // The banner text sits on the same object as the condition, and banner() reads it back from
    // there.
    auto& o = host.runtime().createObject("banner");
    o.addComponent<sky::WorldText>();
    return o.addComponent<WinLoseCondition>();
  }
  sky::Text& counter() {
    auto& o = host.runtime().createObject("counter");
    auto& text = o.addComponent<sky::Text>();
    o.addComponent<GreensCounter>();
    return text;
  }
  /// A green pickup (trigger) at pos.
  Collectible& green(const Vector3& pos) {
    auto& o = host.runtime().createObject("green");
    o.transform().setPosition(pos);
    auto& box = o.addComponent<sky::BoxCollider>();
    box.trigger = true;
    // The trigger flag is set before apply, so the collider is applied as a trigger and not as a
    // solid box.
    box.apply();
    return o.addComponent<Collectible>();
  }
  /// A body with a unit box at pos, gravity off.
  sky::SceneObject& mover(const char* tag, const Vector3& pos) {
    auto& o = host.runtime().createObject(tag);
    o.setTag(tag);
    o.transform().setPosition(pos);
    auto& body = o.addComponent<sky::RigidBody>();
    body.useGravity = false;
    body.apply();
    o.addComponent<sky::BoxCollider>();
    return o;
  }
  /// A traverser over two points that finishes in its second frame.
  void finishTraversal() {
    // At speed 1000 a 0.02 second frame covers 20 units, far more than the single unit between the
    // two points. The road lies at z 100, away from the pickups near the origin. The ASSERT leaves
    // only this helper, so a calling test continues after a failure.
    auto& rt = host.runtime();
    auto& road = rt.createObject("road").addComponent<MeshDataHolder>();
    road.splinePoints = {SplinePoint({0, 0, 100}, {0, 0, 1}), SplinePoint({0, 0, 101}, {0, 0, 1})};
    auto& t = rt.createObject("traverser").addComponent<TraverseSpline>();
    t.road = road;
    t.traversalSpeed = 1000;
    host.step(2);
    ASSERT_TRUE(t.atTheLastSplinePoint);
  }
  std::string banner(WinLoseCondition& c) { return c.object().component<sky::WorldText>()->text; }

  sky::HeadlessHost host;
  sky::PhysicsWorld& world;
};

}  // namespace

TEST(Banner, TextsByCount) {
  struct Case { int counted; const char* text; };
  const Case cases[] = {
      {35, "!! SUCH A BADASS !!"},
      {36, "!! SUCH A BADASS !!"},
      {34, "Not enough greens:\n34/35\n\nTry again..."},
      {12, "Not enough greens:\n12/35\n\nTry again..."},
      {0, "Not enough greens:\n0/35\n\nTry again..."},
  };
  for (const Case& c : cases) {
    Greens g;
    auto& cond = g.condition();
    EXPECT_EQ(WinLoseCondition::_Goal, 35);
    // From the second case on this also proves the reset: the previous round left its own count in
    // the static counter, and creating a condition brings it back to 0. That is why the count is
    // set after the condition is created.
    EXPECT_EQ(WinLoseCondition::_Counter, 0);
    WinLoseCondition::_Counter = c.counted;
    g.finishTraversal();
    EXPECT_EQ(g.banner(cond), c.text) << c.counted;
  }
}

TEST(Banner, DisabledConditionWritesNothing) {
  Greens g;
  auto& cond = g.condition();
  // The traversal still finishes, as finishTraversal asserts, so the empty banner comes from the
  // disabled condition and not from a missing event.
  cond.setEnabled(false);
  g.finishTraversal();
  EXPECT_EQ(g.banner(cond), "");
}

TEST(Greens, PlayerCollectsOnceAndTheCounterShowsIt) {
  Greens g;
  g.condition();
  auto& text = g.counter();
  EXPECT_EQ(text.text, "0/35");
  auto& pickup = g.green({0, 0, 0});
  auto& other = g.green({10, 0, 0});
  int raised = 0;
  auto token = Collectible::OnGreenCollected.subscribe([&] { ++raised; });
  // The enemy is placed right on the second green, so the overlap is real and the tag is what
  // keeps the pickup from being collected.
  g.mover("Enemy", {10, 0, 0});  // not the player: ignored
  g.host.step(3);
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(other.object().activeSelf());
  auto& player = g.mover("Player", {0, 0, 0});
  g.host.step(3);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(WinLoseCondition::_Counter, 1);
  EXPECT_EQ(text.text, "1/35");
  EXPECT_FALSE(pickup.object().activeSelf());
  // The player walks on to the other green.
  player.transform().setPosition({10, 0, 0});
  g.host.step(3);
  EXPECT_EQ(raised, 2);
  EXPECT_EQ(text.text, "2/35");
  // The subscription is on a static notification and its lambda refers to the local raised, so it
  // must be removed before this function returns.
  Collectible::OnGreenCollected.unsubscribe(token);
}

TEST(Greens, EachEnabledCounterCounts) {
  struct Case { int counters; int disabled; int perPickup; };
  // Counting is done by the counters, not by the pickup: two counters turn one green into 2, while
  // none, or a disabled one, leaves the count at 0.
  for (Case c : {Case{2, 0, 2}, Case{0, 0, 0}, Case{1, 1, 0}}) {
    Greens g;
    g.condition();
    std::vector<sky::Text*> texts;
    for (int i = 0; i < c.counters; ++i) texts.push_back(&g.counter());
    for (int i = 0; i < c.disabled; ++i) texts[static_cast<size_t>(i)]->object().component<GreensCounter>()->setEnabled(false);
    g.green({0, 0, 0});
    g.mover("Player", {0, 0, 0});
    g.host.step(3);
    EXPECT_EQ(WinLoseCondition::_Counter, c.perPickup) << c.counters << " counters";
  }
}

TEST(Greens, CounterBeforeAnyConditionShowsNoGoalYet) {
  Greens g;
  // The goal is static and may still hold 35 from an earlier test, so the start-up value has to be
  // put back by hand.
  WinLoseCondition::_Goal = 0;  // as at start-up, before any condition was created
  auto& text = g.counter();
  EXPECT_EQ(text.text, "0/0");
  g.condition();
  g.green({0, 0, 0});
  g.mover("Player", {0, 0, 0});
  g.host.step(3);
  // The goal half of the text changes too, from 0 to 35, because the text written on a pickup uses
  // the goal as it is at that moment.
  EXPECT_EQ(text.text, "1/35");
}

TEST(Greens, PickupSpinsAboutItsOwnUp) {
  sky::HostOptions o;
  // One frame of 0.25 seconds at rotSpeed 180 gives the 45 degrees checked at the end.
  o.frameTime = 0.25f;
  sky::HeadlessHost host(o);
  auto& obj = host.runtime().createObject("green");
  obj.transform().setRotation(Quaternion::euler(90, 0, 0));  // own up now points along world -z
  obj.addComponent<Collectible>().rotSpeed = 180;
  Vector3 fwdBefore = obj.transform().forward();
  host.step();
  // A 45 degree turn about its own up keeps that up axis.
  EXPECT_TRUE(near(obj.transform().up(), Quaternion::euler(90, 0, 0) * Vector3::up(), 1e-5f));
  EXPECT_NEAR(Vector3::angle(fwdBefore, obj.transform().forward()), 45.0f, 1e-3f);
}
