// Rigid bodies: gravity, impulses, velocity changes, motion locks, kinematic bodies.
#include <vector>

#include "PhysicsFixture.h"

namespace sky::test {
namespace {

// Must equal the frameTime set in the fixture's options(), because the expected values below are
// computed from it.
constexpr float kStep = 0.02f;

TEST_F(PhysicsTest, OneFixedStepPerFrameAdvancesTheWorld) {
  RigidBody& rb = body(object("Ball", {0, 10, 0}));
  steps(1);
  // Gravity reaches the velocity within the first step: -9.81 * 0.02 = -0.1962.
  EXPECT_NEAR(rb.velocity().y, -9.81f * kStep, 1e-5f);
  EXPECT_EQ(host.physicsSteps(), 1);
}

TEST_F(PhysicsTest, FallingBodyFollowsGravityForOneSecond) {
  struct Case {
    Vector3 gravity;
  };
  for (Case c : {Case{{0, -9.81f, 0}}, Case{{0, -20, 0}}, Case{{3, 0, 0}}}) {
    world.setGravity(c.gravity);
    SceneObject& o = object("Ball", {0, 10, 0});
    RigidBody& rb = body(o);
    // 50 steps of 0.02 make the one second used as t below.
    steps(50);
    const float t = 1.0f;
    Vector3 v = rb.velocity();
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(v[a], c.gravity[a] * t, 1e-3f) << "axis " << a;
    // Semi-implicit Euler runs ahead of the exact parabola by g*dt*t/2.
    Vector3 exact = Vector3{0, 10, 0} + c.gravity * (0.5f * t * t);
    for (int a = 0; a < 3; ++a) {
      // With gravity -20 the parabola ends at y = 0, while 50 steps sum to a fall of 20 * 0.02 *
      // 0.02 * 1275 = 10.2, so the body is at -0.2. The slack there is 0.2 plus 0.001 for
      // rounding.
      float slack = std::fabs(c.gravity[a]) * kStep * t * 0.5f + 1e-3f;
      EXPECT_NEAR(o.transform().position()[a], exact[a], slack) << "axis " << a;
    }
    // The world is shared by the cases, so the body goes before the next one is made.
    destroyNow(o);
  }
}

TEST_F(PhysicsTest, GravityOffPerBody) {
  SceneObject& o = object("Floater", {0, 5, 0});
  RigidBody& rb = body(o, 1, false);
  steps(30);
  EXPECT_FLOAT_EQ(o.transform().position().y, 5);
  // Switching gravity on must take effect on a body that has been still for 30 steps.
  rb.setUseGravity(true);
  steps(1);
  EXPECT_LT(rb.velocity().y, 0);
}

TEST_F(PhysicsTest, ImpulseChangesVelocityByImpulseOverMass) {
  for (float mass : {0.5f, 2.0f, 10.0f}) {
    RigidBody& rb = body(object("B", {0, 0, 0}), mass, false);
    rb.addImpulse({3, -1, 4});
    // Read without a step in between: the impulse changes the velocity at once. For a mass of 0.5
    // the x part is 3 / 0.5 = 6, for 10 it is 0.3.
    Vector3 v = rb.velocity();
    EXPECT_NEAR(v.x, 3 / mass, 1e-5f) << mass;
    EXPECT_NEAR(v.y, -1 / mass, 1e-5f) << mass;
    EXPECT_NEAR(v.z, 4 / mass, 1e-5f) << mass;
  }
}

TEST_F(PhysicsTest, VelocityChangeIgnoresMass) {
  for (float mass : {0.5f, 2.0f, 10.0f}) {
    RigidBody& rb = body(object("B", {0, 0, 0}), mass, false);
    rb.setVelocity({1, 0, 0});
    // Adds to the velocity already set, so x must stay 1, and the gain in y is 5 for all three
    // masses.
    rb.addVelocityChange({0, 5, 0});
    EXPECT_NEAR(rb.velocity().x, 1, 1e-6f);
    EXPECT_NEAR(rb.velocity().y, 5, 1e-6f) << mass;
    steps(10);
    // Ten steps of 0.02 at speed 5 climb one unit, which also shows that no noticeable damping
    // slows the body.
    EXPECT_NEAR(rb.position().y, 10 * kStep * 5, 1e-3f) << mass;
  }
}

TEST_F(PhysicsTest, AllLocksHoldABodyStill) {
  ground();
  SceneObject& o = object("Frozen", {1, 3, 2});
  o.transform().setEulerAngles({0, 30, 0});
  box(o, {1, 1, 1});
  RigidBody& rb = body(o);
  rb.setVelocity({2, 2, 2});
  rb.setAngularVelocity({90, 90, 90});
  // Set after the velocities on purpose: locking must clear motion the body already has, before a
  // step runs.
  rb.setLocks(MotionLocks::All);
  EXPECT_EQ(rb.velocity(), Vector3::zero());
  Quaternion q = o.transform().rotation();
  for (int i = 0; i < 50; ++i) {
    // Pushed anew before each step, so the locks have to hold against fresh impulses and not just
    // at the moment they are set.
    rb.addImpulse({5, 5, -5});
    rb.addVelocityChange({1, 1, 1});
    steps(1);
  }
  EXPECT_NEAR(Vector3::distance(o.transform().position(), {1, 3, 2}), 0, 1e-5f);
  EXPECT_NEAR(Quaternion::angle(o.transform().rotation(), q), 0, 1e-2f);
  EXPECT_EQ(rb.velocity(), Vector3::zero());
  // Released, it falls again.
  rb.setLocks(MotionLocks::None);
  // Had the pushes made under the lock been stored, their upward part would now throw the body
  // above 3.
  steps(5);
  EXPECT_LT(o.transform().position().y, 3);
}

TEST_F(PhysicsTest, HorizontalAndRotationLocksLeaveOnlyVerticalMotion) {
  SceneObject& o = object("Pinned", {1, 10, 2});
  box(o, {1, 1, 1});
  RigidBody& rb = body(o);
  rb.setVelocity({3, 0, -3});
  rb.setLocks(MotionLocks::PositionX | MotionLocks::PositionZ | MotionLocks::Rotation);
  for (int i = 0; i < 20; ++i) {
    // At mass 1 the y part adds 1 to the speed per step, more than the 0.196 gravity takes, so the
    // free axis visibly moves while x and z are held.
    rb.addImpulse({4, 1, 4});
    rb.setAngularVelocity({0, 180, 45});
    steps(1);
  }
  Vector3 p = o.transform().position();
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.z, 2);
  EXPECT_NE(p.y, 10);
  EXPECT_NEAR(Quaternion::angle(o.transform().rotation(), Quaternion::identity()), 0, 1e-3f);
  EXPECT_EQ(rb.velocity().x, 0);
  EXPECT_EQ(rb.velocity().z, 0);
}

TEST_F(PhysicsTest, BodyRestsOnGroundAndSettingItsTransformMovesIt) {
  ground();
  SceneObject& o = object("Crate", {0, 2, 0});
  box(o, {1, 1, 1});
  body(o);
  // Two seconds, while the fall of 1.5 units takes about 0.55, leaving time to settle. The unit
  // crate then has its centre half a unit above the ground.
  steps(100);
  EXPECT_NEAR(o.transform().position().y, 0.5f, 0.05f);
  o.transform().setPosition({5, 4, 0});
  // One step after the move the crate may have fallen only about 0.004. If the body wrote its old
  // position back over the transform, x would return to 0.
  steps(1);
  EXPECT_NEAR(o.transform().position().x, 5, 1e-4f);
  EXPECT_GT(o.transform().position().y, 3.9f);
}

// More resting contacts than the world keeps ready up front: each one past them is made on its own.
TEST_F(PhysicsTest, CrowdedWorldRestsEveryBody) {
  ground(40);
  std::vector<RigidBody*> crates;
  for (int x = 0; x < 20; ++x)
    for (int z = 0; z < 20; ++z) {
      // A spacing of 1.5 leaves half a unit between unit crates, so they rest on the ground
      // without touching. Start heights of 0.8, 0.9 and 1.0 spread the landings over several
      // steps, and the grid from -15 to 13.5 stays on the 40 unit ground.
      SceneObject& o = object("Crate", {-15 + x * 1.5f, 0.8f + (x + z) % 3 * 0.1f, -15 + z * 1.5f});
      box(o, {1, 1, 1});
      crates.push_back(&body(o));
    }
  steps(150);
  for (RigidBody* rb : crates) {
    // An assertion that ends the test at the first bad crate, so one fault does not report up to
    // 400 times.
    ASSERT_NEAR(rb->position().y, 0.5f, 0.05f) << rb->describe();
    ASSERT_NEAR(rb->velocity().y, 0, 0.05f) << rb->describe();
  }
}

TEST_F(PhysicsTest, CollidersOnChildrenFormTheBodysShape) {
  ground();
  SceneObject& o = object("Dumbbell", {0, 3, 0});
  RigidBody& rb = body(o);
  SceneObject& left = object("Left", {-1, 3, 0}, &o.transform());
  SceneObject& right = object("Right", {1, 2, 0}, &o.transform());
  // Both colliders arrive after the body was applied, so the body has to take up shapes added
  // later on its children.
  box(left, {0.5f, 0.5f, 0.5f});
  BoxCollider& low = box(right, {0.5f, 0.5f, 0.5f});
  // The right box hangs one unit lower and lands first; without the rotation lock the body would
  // tip over it and the resting heights below would not hold.
  rb.setLocks(MotionLocks::Rotation | MotionLocks::PositionX | MotionLocks::PositionZ);
  EXPECT_EQ(low.attachedBody(), &rb);
  steps(100);
  // The lower child lands: the body's origin ends one unit above its centre.
  EXPECT_NEAR(right.transform().position().y, 0.25f, 0.05f);
  EXPECT_NEAR(o.transform().position().y, 1.25f, 0.05f);
}

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityAndFollowsItsTransform) {
  SceneObject& o = object("Platform", {0, 1, 0});
  box(o, {2, 0.2f, 2});
  RigidBody& rb = body(o);
  rb.setKinematic(true);
  steps(20);
  EXPECT_FLOAT_EQ(o.transform().position().y, 1);
  // A kinematic body takes its place from the transform: the step must neither pull it back to 1
  // nor let it fall.
  o.transform().setPosition({0, 2, 0});
  steps(1);
  EXPECT_FLOAT_EQ(o.transform().position().y, 2);
}

}  // namespace
}  // namespace sky::test
