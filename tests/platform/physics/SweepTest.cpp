// Sweeps of a body's colliders: distance, tag, maximum distance, triggers, the body itself excluded.
#include "PhysicsFixture.h"

namespace sky::test {
namespace {

// Every collider made by these helpers is a unit box reaching 0.5 from its centre, so a sweep
// between two of them along one axis should report the gap between their centres minus 1.
class SweepTest : public PhysicsTest {
 protected:
  // A unit box body at `at`, with gravity off.
  RigidBody& mover(const Vector3& at, Transform* parent = nullptr) {
    SceneObject& o = object("Mover", at, parent);
    box(o, {1, 1, 1});
    return body(o, 1, false);
  }
  BoxCollider& wall(const Vector3& at, const std::string& tag = "walls", bool trigger = false) {
    SceneObject& o = object("Wall", at);
    o.setTag(tag);
    return box(o, {1, 1, 1}, trigger);
  }
};

TEST_F(SweepTest, ReportsDistanceToTheClosestColliderWithItsTag) {
  RigidBody& rb = mover({0, 0, 0});
  BoxCollider& w = wall({3, 0, 0});
  std::optional<SweepHit> hit = rb.sweep({1, 0, 0}, 10);
  ASSERT_TRUE(hit);
  // Centres are 3 apart and each box takes up 0.5, leaving 2. The hit point lies on the wall's
  // near face, 3 - 0.5 = 2.5, and the normal points back at the mover.
  EXPECT_NEAR(hit->distance, 3 - 0.5f - 0.5f, 0.01f);
  EXPECT_EQ(hit->tag, "walls");
  EXPECT_EQ(hit->collider, &w);
  EXPECT_EQ(hit->object, &w.object());
  EXPECT_NEAR(hit->point.x, 2.5f, 0.01f);
  EXPECT_NEAR(hit->normal.x, -1, 0.01f);
}

TEST_F(SweepTest, FindsNothingBeyondItsMaximumDistanceOrBehind) {
  RigidBody& rb = mover({0, 0, 0});
  wall({3, 0, 0});
  // The faces are 2 apart, so 1.99 stops just short and 2.01 just reaches.
  EXPECT_FALSE(rb.sweep({1, 0, 0}, 1.99f));
  EXPECT_TRUE(rb.sweep({1, 0, 0}, 2.01f));
  EXPECT_FALSE(rb.sweep({-1, 0, 0}, 10));
  EXPECT_FALSE(rb.sweep({0, 0, 1}, 10));
}

TEST_F(SweepTest, ExcludesTheBodyItselfAndCountsTriggersAsTheSettingSays) {
  RigidBody& rb = mover({0, 0, 0});
  // A second collider of the same body, on a child, right in the path.
  SceneObject& nose = object("Nose", {1.2f, 0, 0}, &rb.transform());
  // The nose spans x from 1.0 to 1.4, so it is the leading face of the body and would be hit at
  // once if the body did not exclude its own child's collider.
  box(nose, {0.4f, 0.4f, 0.4f});
  wall({5, 0, 0});
  BoxCollider& sensor = wall({2.5f, 0, 0}, "sensor", true);
  std::optional<SweepHit> hit = rb.sweep({1, 0, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &sensor);
  EXPECT_NEAR(hit->distance, 2.5f - 0.5f - 1.4f, 0.01f);  // the nose reaches it first
  // With triggers left out the same sweep passes through the sensor to the wall behind: 5 - 0.5 -
  // 1.4 = 3.1.
  world.setSweepsHitTriggers(false);
  hit = rb.sweep({1, 0, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->tag, "walls");
  EXPECT_NEAR(hit->distance, 5 - 0.5f - 1.4f, 0.01f);
}

TEST_F(SweepTest, NamesTheMemberOfAnotherBodyThatWasHit) {
  RigidBody& rb = mover({0, 0, 0});
  SceneObject& other = object("Other", {4, 0, 0});
  body(other, 1, false);
  SceneObject& far = object("Far", {4, 2, 0}, &other.transform());
  box(far, {1, 1, 1});
  // Positions are in world space even with a parent: at x 3 the gap is 3 - 1 = 2, while an offset
  // from Other would put the box at 7. Far's underside at y 1.5 clears the mover's top at 0.5.
  SceneObject& near = object("Near", {3, 0, 0}, &other.transform());
  near.setTag("walls");
  BoxCollider& nearBox = box(near, {1, 1, 1});
  std::optional<SweepHit> hit = rb.sweep({1, 0, 0}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &nearBox);
  EXPECT_EQ(hit->tag, "walls");
  EXPECT_NEAR(hit->distance, 2, 0.01f);
}

TEST_F(SweepTest, BodyMovedByItsTransformIsSweptFromThereInTheSameFrame) {
  wall({10, 0, 0});
  SceneObject& rider = object("Rider", {0, 0, 0});
  RigidBody& rb = mover({0, 0, 0}, &rider.transform());
  steps(2);
  ASSERT_NEAR(rb.sweep({1, 0, 0}, 20)->distance, 9, 0.01f);
  rb.transform().setPosition({4, 0, 0});
  EXPECT_NEAR(rb.sweep({1, 0, 0}, 20)->distance, 5, 0.01f);
  // Moving an ancestor moves the body too.
  rider.transform().setPosition({2, 0, 0});
  // The rider's move by 2 carries its child from 4 to 6, so the gap to the wall is 10 - 6 - 1 = 3.
  // No step runs between the moves and the sweeps, so each sweep has to pick up the new transform
  // itself.
  EXPECT_NEAR(rb.sweep({1, 0, 0}, 20)->distance, 3, 0.01f);
  // The step must keep the position given through the transforms and not put the body back where
  // it was simulated last.
  steps(1);
  EXPECT_NEAR(rb.transform().position().x, 6, 1e-4f);
}

TEST_F(SweepTest, SweepTouchingTheGroundSidewaysIgnoresIt) {
  ground();
  RigidBody& rb = mover({0, 0.5f, 0});
  rb.setUseGravity(true);
  // Gravity settles the box on the ground first, so the sweep starts in contact with a collider
  // that it slides along and does not run into.
  steps(30);
  EXPECT_FALSE(rb.sweep({1, 0, 0}, 5));
  wall({3, 0.5f, 0});
  std::optional<SweepHit> hit = rb.sweep({1, 0, 0}, 5);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->tag, "walls");
}

}  // namespace
}  // namespace sky::test
