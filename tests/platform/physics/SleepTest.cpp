// Sleeping bodies: resting bodies fall asleep, and wake when anything that could move them changes.
#include <functional>

#include "PhysicsFixture.h"

namespace sky::test {
namespace {

class SleepTest : public PhysicsTest {
 protected:
  /// A unit crate dropped onto the ground, stepped until it rests asleep on its top face height.
  RigidBody& restingCrate(SceneObject& on, const Vector3& at = {0, 0.6f, 0}) {
    (void)on;
    SceneObject& o = object("Crate", at);
    box(o, {1, 1, 1});
    RigidBody& rb = body(o);
    stepUntilAsleep(rb);
    return rb;
  }
  void stepUntilAsleep(const RigidBody& rb, int maxSteps = 400) {
    for (int i = 0; i < maxSteps && !rb.asleep(); ++i) steps(1);
    ASSERT_TRUE(rb.asleep()) << rb.describe() << " never came to rest";
  }
  SceneObject* pusher = nullptr;  // moved a little each frame by the kinematic case
};

TEST_F(SleepTest, RestingBodySleepsWhereItLanded) {
  SceneObject& g = ground();
  RigidBody& rb = restingCrate(g);
  float y = rb.position().y;
  EXPECT_NEAR(y, 0.5f, 0.05f);
  steps(200);
  EXPECT_TRUE(rb.asleep());
  EXPECT_FLOAT_EQ(rb.position().y, y);
  EXPECT_EQ(rb.velocity(), Vector3::zero());
}

TEST_F(SleepTest, BodiesMovedByHandNeverSleep) {
  ground();
  SceneObject& k = object("Platform", {5, 0.5f, 0});
  box(k, {1, 1, 1});
  RigidBody& kin = body(k);
  kin.setKinematic(true);
  // A dynamic body the game keeps placing by hand, a little further each frame.
  SceneObject& d = object("Carried", {-5, 3, 0});
  box(d, {1, 1, 1});
  RigidBody& carried = body(d, 1, false);
  for (int i = 0; i < 300; ++i) {
    d.transform().setPosition({-5, 3, i * 0.001f});
    steps(1);
    ASSERT_FALSE(kin.asleep()) << "step " << i;
    ASSERT_FALSE(carried.asleep()) << "step " << i;
  }
}

// Each way the game or the world can disturb a sleeping crate wakes it, and the crate then moves.
TEST_F(SleepTest, SleepingBodyWakesWhenDisturbed) {
  struct Case {
    const char* name;
    std::function<void(SceneObject& ground, RigidBody& crate)> disturb;
    std::function<bool(const RigidBody& crate)> moved;
  };
  auto rose = [](const RigidBody& c) { return c.position().y > 0.7f; };
  auto fell = [](const RigidBody& c) { return c.position().y < 0.3f; };
  auto slid = [](const RigidBody& c) { return std::fabs(c.position().x) > 0.2f; };
  const Case cases[] = {
      {"velocity set", [](SceneObject&, RigidBody& c) { c.setVelocity({0, 4, 0}); }, rose},
      {"impulse", [](SceneObject&, RigidBody& c) { c.addImpulse({0, 4, 0}); }, rose},
      {"angular velocity set", [](SceneObject&, RigidBody& c) { c.setAngularVelocity({0, 720, 0}); },
       [](const RigidBody& c) { return c.rotation().eulerAngles().y > 5; }},
      {"moved by its transform", [](SceneObject&, RigidBody& c) { c.transform().setPosition({0, 3, 0}); },
       [](const RigidBody& c) { return c.position().y < 2.5f && c.position().y > 0.4f; }},
      {"ground removed", [](SceneObject& g, RigidBody&) { destroyNow(g); }, fell},
      {"ground moved down", [](SceneObject& g, RigidBody&) { g.transform().setPosition({0, -3, 0}); }, fell},
      {"ground switched off", [](SceneObject& g, RigidBody&) { g.component<BoxCollider>()->setEnabled(false); },
       fell},
      {"gravity turned sideways", [this](SceneObject&, RigidBody&) { world.setGravity({8, -9.81f, 0}); }, slid},
      {"dropped on", [this](SceneObject&, RigidBody&) {
         SceneObject& o = object("Boulder", {0.3f, 4, 0});
         box(o, {1, 1, 1});
         body(o, 20);
       }, [](const RigidBody& c) { return !c.asleep() || c.position().y < 0.45f || std::fabs(c.position().x) > 0.01f; }},
      {"pushed by a kinematic body", [this](SceneObject&, RigidBody&) {
         SceneObject& o = object("Pusher", {-1.2f, 0.5f, 0});
         box(o, {1, 1, 1});
         body(o).setKinematic(true);
         pusher = &o;
       }, slid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.setGravity(PhysicsWorld::defaultGravity);
    pusher = nullptr;
    SceneObject& g = ground();
    RigidBody& crate = restingCrate(g);
    c.disturb(g, crate);
    bool moved = false;
    for (int i = 0; i < 40 && !moved; ++i) {
      if (pusher) pusher->transform().setPosition(pusher->transform().position() + Vector3{0.05f, 0, 0});
      steps(1);
      moved = c.moved(crate);
    }
    EXPECT_TRUE(moved);
    for (SceneObject* o : host.runtime().rootObjects()) destroyNow(*o);
    steps(1);
  }
}

TEST_F(SleepTest, TriggerAppearingAroundASleepingBodyEntersOnce) {
  SceneObject& g = ground();
  RigidBody& crate = restingCrate(g);
  Recorder& crateLog = crate.object().addComponent<Recorder>();
  SceneObject& zone = object("Zone", {0, 0.5f, 0});
  box(zone, {3, 3, 3}, true);
  Recorder& zoneLog = zone.addComponent<Recorder>();
  steps(300);  // long enough to sleep again inside the zone
  EXPECT_TRUE(crate.asleep());
  EXPECT_EQ(zoneLog.triggers.size(), 1u);
  EXPECT_EQ(crateLog.triggers.size(), 1u);
  // A trigger moved onto it enters too.
  SceneObject& gate = object("Gate", {10, 0.5f, 0});
  box(gate, {2, 2, 2}, true);
  Recorder& gateLog = gate.addComponent<Recorder>();
  steps(2);
  EXPECT_TRUE(gateLog.triggers.empty());
  gate.transform().setPosition({0, 0.5f, 0});
  steps(2);
  EXPECT_EQ(gateLog.triggers.size(), 1u);
}

TEST_F(SleepTest, CrateOnACrateFallsWhenTheLowerOneGoes) {
  SceneObject& g = ground();
  RigidBody& lower = restingCrate(g);
  RigidBody& upper = restingCrate(g, {0, 1.6f, 0});
  stepUntilAsleep(lower);
  EXPECT_NEAR(upper.position().y, 1.5f, 0.05f);
  destroyNow(lower.object());
  steps(30);
  EXPECT_LT(upper.position().y, 0.6f);
}

// A single centred collider is the body's shape; an offset one or several go through a compound.
// Either way the body rests on its collider's bottom face.
TEST_F(SleepTest, RestingHeightFollowsTheCollidersWhateverTheirLayout) {
  struct Case {
    const char* name;
    std::vector<Vector3> centres;
    float restingY;
  };
  const Case cases[] = {
      {"one centred", {{0, 0, 0}}, 0.5f},
      {"one raised", {{0, 0.5f, 0}}, 0.0f},
      {"two side by side", {{-0.5f, 0, 0}, {0.5f, 0, 0}}, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& g = ground();
    SceneObject& o = object("Crate", {0, 2, 0});
    for (const Vector3& centre : c.centres) {
      BoxCollider& b = o.addComponent<BoxCollider>();
      b.centre = centre;
      b.apply();
    }
    RigidBody& rb = body(o);
    stepUntilAsleep(rb);
    EXPECT_NEAR(rb.position().y, c.restingY, 0.05f);
    destroyNow(o);
    destroyNow(g);
    steps(1);
  }
}

}  // namespace
}  // namespace sky::test
