// Hinge joints: a body turns about one axis within its limits; the seesaw throws a light box up.
#include "PhysicsFixture.h"

namespace sky::test {
namespace {

TEST_F(PhysicsTest, HingedPlankTurnsOnlyAboutItsAxisWithinLimits) {
  SceneObject& plank = object("Plank", {0, 2, 0});
  box(plank, {4, 0.2f, 1});
  body(plank);
  HingeJoint& hinge = plank.addComponent<HingeJoint>();
  hinge.anchor = {-2, 0, 0};  // pinned at its left end
  hinge.axis = {0, 0, 1};
  hinge.useLimits = true;
  hinge.minAngle = -30;
  hinge.maxAngle = 30;
  hinge.apply();
  steps(150);
  Vector3 p = plank.transform().position();
  // It swung down about the left end and stopped at the limit.
  EXPECT_NEAR(std::fabs(hinge.angle()), 30, 2);
  EXPECT_NEAR(p.z, 0, 1e-3f);
  EXPECT_NEAR(Vector3::distance(p, {-2, 2, 0}), 2, 0.02f);
  EXPECT_LT(p.y, 2);
  Vector3 e = plank.transform().eulerAngles();
  EXPECT_NEAR(std::fmod(e.x + 180, 360) - 180, 0, 0.5f);
  EXPECT_NEAR(std::fmod(e.y + 180, 360) - 180, 0, 0.5f);
}

TEST_F(PhysicsTest, ABodyPlacedTurnedAboutTheAxisCountsItsAngleAndLimitsFromThatPlacement) {
  ground();
  SceneObject& plank = object("Plank", {0, 2, 0});
  plank.transform().setEulerAngles({0, 0, 25});
  box(plank, {4, 0.2f, 1});
  body(plank);
  HingeJoint& hinge = plank.addComponent<HingeJoint>();
  hinge.axis = {0, 0, 1};
  hinge.anchor = {-2, 0, 0};
  hinge.useLimits = true;
  hinge.minAngle = -10;
  hinge.maxAngle = 0;
  hinge.apply();
  steps(1);
  EXPECT_NEAR(hinge.angle(), 0, 0.5f) << "the placement is the zero";
  steps(150);  // it swings down onto its lower limit, 10 degrees below the placement
  EXPECT_NEAR(hinge.angle(), -10, 2);
  EXPECT_NEAR(plank.transform().eulerAngles().z, 15, 2);
}

TEST_F(PhysicsTest, SeesawThrowsTheLightBoxUpWhenTheHeavyOneLands) {
  ground();
  SceneObject& plank = object("Plank", {0, 1.1f, 0});
  box(plank, {6, 0.2f, 1});
  body(plank, 2);
  HingeJoint& hinge = plank.addComponent<HingeJoint>();
  hinge.axis = {0, 0, 1};
  hinge.useLimits = true;
  hinge.minAngle = -12;
  hinge.maxAngle = 12;
  hinge.apply();
  SceneObject& flyer = object("Flyer", {-2.4f, 1.5f, 0});
  box(flyer, {0.5f, 0.5f, 0.5f});
  RigidBody& flyerBody = body(flyer, 0.2f);
  steps(100);  // the light end settles down on its limit
  float rest = flyer.transform().position().y;
  ASSERT_LT(rest, 1);
  ASSERT_GT(hinge.angle(), 10);
  ASSERT_NEAR(flyerBody.velocity().length(), 0, 0.05f);  // resting, not sliding off  // a positive turn about +z lowers the -x end
  SceneObject& heavy = object("Heavy", {2.6f, 5, 0});
  box(heavy, {0.6f, 0.6f, 0.6f});
  body(heavy, 20);
  float highest = rest, fastest = 0;
  for (int i = 0; i < 100; ++i) {
    steps(1);
    highest = std::max(highest, flyer.transform().position().y);
    fastest = std::max(fastest, flyerBody.velocity().y);
  }
  EXPECT_GT(fastest, 3);
  EXPECT_GT(highest, rest + 1.5f);
}

}  // namespace
}  // namespace sky::test
