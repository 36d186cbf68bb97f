// CirclePositioner: angular steps by child count, angle or arc length, the half-step offset, jitter and the
// orientation modes, on the authoring host.
#include "PlacementFixture.h"
#include "placement/CirclePositioner.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"

using namespace placement_test;
using skytoss::CirclePositioner;

namespace {

// Each scene holds an object "Ring" with a sphere and the tool, and children named C0, C1 and so
// on, which start at (9, 9, 9). A child still there was not placed.
struct CircleTest : PlacementHost {
  void openCircle(const std::string& fields, int n, const std::string& sphere = R"({"radius": 2})",
                  bool authoring = true) {
    open(authoring, toolScene("Ring", "SphereCollider", sphere, "CirclePositioner", fields, n));
  }
  // Looked up on each call because openCircle replaces the scene; a reference kept from before
  // would belong to the old one.
  CirclePositioner& ring() { return on<CirclePositioner>("Ring"); }
};

// Angles are in degrees, measured from +z towards +x; child k is expected at firstAngle + k *
// stepDegrees.
struct StepCase {
  const char* fields;
  int children;
  float stepDegrees;
  float firstAngle;
};

// Dynamic shares the turn: 360 / 4 = 90, and a RotationOffset of 1 adds half a step, 45. Type 1
// takes a fraction of a turn: 0.1 is 36 degrees. Type 2 takes an arc length: 3.14159 on radius 2
// is a quarter of the 12.566 circumference, so 90. The unlisted type 9 gives 36, not the 180 that
// sharing between two children would.
TEST_F(CircleTest, StepsFollowThePositionType) {
  for (const StepCase& c : {StepCase{R"({})", 4, 90, 0}, StepCase{R"({"RotationOffset": 1})", 4, 90, 45},
                            StepCase{R"({"m_PositionType": 1, "CirclePositionValue": 0.1})", 11, 36, 0},
                            StepCase{R"({"m_PositionType": 2, "CirclePositionValue": 3.14159})", 3, 90, 0},
                            StepCase{R"({"m_PositionType": 9})", 2, 36, 0}}) {
    // Centre (1, 0, -1): the positions are around it.
    openCircle(c.fields, c.children, R"({"centre": [1, 0, -1], "radius": 2})");
    ring().ApplyPositioning();
    const auto got = childPositions("Ring");
    ASSERT_EQ(got.size(), static_cast<size_t>(c.children)) << c.fields;
    for (int k = 0; k < c.children; ++k) {
      // Sine goes to x and cosine to z, which puts angle 0 on +z instead of on the x axis.
      const float a = (c.firstAngle + c.stepDegrees * static_cast<float>(k)) * sky::Mathf::Deg2Rad;
      EXPECT_TRUE(near(got[static_cast<size_t>(k)], Vector3{1 + 2 * std::sin(a), 0, -1 + 2 * std::cos(a)}, 1e-3f))
          << c.fields << " child " << k;
    }
  }
}

TEST_F(CircleTest, FourChildrenSitOnTheAxesAndTheEleventhOfTenthTurnsMeetsTheFirst) {
  openCircle(R"({})", 4);
  ring().ApplyPositioning();
  const std::vector<Vector3> axes{{0, 0, 2}, {2, 0, 0}, {0, 0, -2}, {-2, 0, 0}};
  const auto got = childPositions("Ring");
  for (size_t k = 0; k < 4; ++k) EXPECT_TRUE(near(got[k], axes[k], 1e-4f)) << k;

  // With a fixed angle the step does not depend on the number of children, so a ring can overlap
  // itself: child 10 stands at 10 * 36 = 360 degrees, on top of child 0.
  openCircle(R"({"m_PositionType": 1, "CirclePositionValue": 0.1})", 11);
  ring().ApplyPositioning();
  const auto eleven = childPositions("Ring");
  EXPECT_TRUE(near(eleven[10], eleven[0], 1e-4f));
}

TEST_F(CircleTest, DynamicOrientationFacesAwayFromTheCentre) {
  openCircle(R"({"m_OrientationType": 1})", 5, R"({"centre": [0, 0, 0], "radius": 3})");
  ring().ApplyPositioning();
  for (sky::Transform* c : ring().Children()) {
    // The sphere is centred on the object's origin, so a child's local position, scaled to length
    // 1, is the direction away from the centre.
    const Vector3 out = c->localPosition().normalized();
    EXPECT_TRUE(near(c->localRotation() * Vector3::forward(), out, 1e-4f)) << c->object().name();
  }
  // Five children share the turn, so child 1 faces 360 / 5 = 72 degrees.
  EXPECT_NEAR(ring().GetOrientation(1).y, 72, 1e-3);
}

TEST_F(CircleTest, OrientationModesWithoutJitter) {
  struct Case {
    int mode;
    std::vector<float> yaws;
  };
  // Mode 0 keeps the yaw of 10, mode 2 gives each child 15, and mode 3 multiplies 15 by the index.
  // The unlisted mode 8 ignores the value and turns the children with the ring, 120 degrees apart.
  for (const Case& c : {Case{0, {10, 10, 10}}, Case{2, {15, 15, 15}}, Case{3, {0, 15, 30}}, Case{8, {0, 120, 240}}}) {
    openCircle(R"({"m_OrientationType": )" + std::to_string(c.mode) + R"(, "OrientationValue": [0, 15, 0]})", 3);
    // A starting yaw other than zero tells a kept rotation from one that was reset.
    for (sky::Transform* t : ring().Children()) t->setLocalEulerAngles({0, 10, 0});
    ring().ApplyPositioning();
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(named("C" + std::to_string(k)).transform().localEulerAngles().y, c.yaws[static_cast<size_t>(k)], 1e-3)
          << "mode " << c.mode << " child " << k;
  }
}

TEST_F(CircleTest, AngularJitterGrowsWithTheIndexAndLeavesTheFirstChildInPlace) {
  // Half of the 90 degree step is 45 degrees of jitter per index, so child 0 gets 0 and child 3 up
  // to 135 either way.
  openCircle(R"({"RandomCirclePositionOffset": 0.5})", 4);
  for (int round = 0; round < 10; ++round) {
    ring().ApplyPositioning();
    const auto got = childPositions("Ring");
    EXPECT_TRUE(near(got[0], {0, 0, 2}, 1e-4f));
    // Child 3 may move by up to 3 x 45 degrees from 270.
    const float yaw = std::atan2(got[3].x, got[3].z) * sky::Mathf::Rad2Deg;
    // atan2 reports 270 degrees as -90, so the difference has to be wrapped before it is compared.
    const float d = std::fabs(sky::Mathf::deltaAngle(yaw, 270));
    EXPECT_LE(d, 135.0f + 1e-3f);
    // This jitter turns a child around the centre and leaves its distance at the radius.
    for (const Vector3& p : got) EXPECT_NEAR(p.length(), 2, 1e-4);
  }
}

TEST_F(CircleTest, PositionAndOrientationJitterStayWithinTheirLimits) {
  openCircle(R"({"m_OrientationType": 2, "RandomPositionOffset": [0.25, 0.5, 0.25], "RandomOrientationOffset": [0, 20, 0]})", 4);
  // Without this flag the limits below would also pass if no jitter were applied at all.
  bool rose = false;
  for (int round = 0; round < 10; ++round) {
    ring().ApplyPositioning();
    for (sky::Transform* t : ring().Children()) {
      EXPECT_LE(std::fabs(t->localPosition().y), 0.5f + 1e-5f);
      // A yaw of -5 may read back as 355; the wrapped difference treats both as 5 degrees from
      // zero.
      EXPECT_LE(std::fabs(sky::Mathf::deltaAngle(t->localEulerAngles().y, 0)), 20.0f + 1e-3f);
      rose = rose || std::fabs(t->localPosition().y) > 0.01f;
    }
  }
  EXPECT_TRUE(rose);
}

TEST_F(CircleTest, CountsIncludeInactiveChildrenAndTheActiveOnesTakeTheFirstPlaces) {
  openCircle(R"({})", 4);
  named("C1").setActive(false);
  // The inactive child still counts towards the step, which stays at 90 degrees, but takes no
  // place. The three active ones fill 0, 90 and 180, and the gap is left at 270.
  EXPECT_EQ(ring().TotalCount(), 4);
  EXPECT_EQ(ring().Count(), 4);
  EXPECT_EQ(ring().Children().size(), 3u);
  ring().ApplyPositioning();
  EXPECT_TRUE(near(named("C0").transform().localPosition(), {0, 0, 2}));
  EXPECT_TRUE(near(named("C1").transform().localPosition(), {9, 9, 9}));
  EXPECT_TRUE(near(named("C2").transform().localPosition(), {2, 0, 0}));
  EXPECT_TRUE(near(named("C3").transform().localPosition(), {0, 0, -2}));
}

TEST_F(CircleTest, KeepingRotationsWithAnInactiveChildStillPlacesTheActiveOnes) {
  openCircle(R"({"m_OrientationType": 0})", 3);
  named("C2").setActive(false);
  named("C0").transform().setLocalEulerAngles({0, 40, 0});
  ring().ApplyPositioning();
  // The angle is 120 degrees in radians: the step is shared among three children although one is
  // inactive.
  EXPECT_TRUE(near(named("C1").transform().localPosition(), Vector3{2 * std::sin(2.0943951f), 0, 2 * std::cos(2.0943951f)}));
  EXPECT_NEAR(named("C0").transform().localEulerAngles().y, 40, 1e-3);
  // The list of rotations has an entry per counted child, so it is longer than the list of the two
  // children being placed.
  EXPECT_EQ(ring().Rotations().size(), 3u);
}

TEST_F(CircleTest, NoChildrenMeansEmptyListsAndNothingMoves) {
  openCircle(R"({"m_UpdateInRealtime": true})", 0);
  // The realtime update also runs with no children here, so sharing the turn among zero of them
  // must not fail.
  host->step(2);
  EXPECT_TRUE(ring().Positions().empty());
  EXPECT_TRUE(ring().Rotations().empty());
  EXPECT_FLOAT_EQ(ring().DynamicAngle(), 0);
  EXPECT_TRUE(near(ring().GetPosition(3), {0, 0, 0}));
}

TEST_F(CircleTest, DistanceSpacingOnAZeroRadiusAndAMissingSphereAreRejected) {
  // With radius 0 the circumference is 0 and an arc length cannot be turned into an angle. The
  // error comes before a child is moved.
  openCircle(R"({"m_PositionType": 2, "CirclePositionValue": 1})", 2, R"({"radius": 0})");
  EXPECT_THROW(ring().ApplyPositioning(), sky::ArgumentError);
  EXPECT_TRUE(near(named("C0").transform().localPosition(), {9, 9, 9}));

  open(true, scene({object("Ring", R"({"type": "CirclePositioner"})"), children("Ring", 1)[0]}));
  EXPECT_THROW(ring().ApplyPositioning(), sky::MissingObjectError);
  // The reset supplies the sphere whose absence made the call above throw.
  ring().onAuthoringReset();
  ASSERT_NE(ring().sphereCollider(), nullptr);
  EXPECT_TRUE(ring().sphereCollider()->trigger);
}

TEST_F(CircleTest, RealtimeAppliesEveryFrameWhilePlayingAndTheSphereStaysEnabled) {
  // Opened for playing, and nothing calls ApplyPositioning: one frame must place the children by
  // itself, C1 half a turn from C0.
  openCircle(R"({"m_UpdateInRealtime": true})", 2, R"({"radius": 2})", false);
  host->step();
  EXPECT_TRUE(near(named("C1").transform().localPosition(), {0, 0, -2}));
  // Unlike GridPositioner, which disables its box when playing, this tool leaves its volume on.
  EXPECT_TRUE(ring().sphereCollider()->enabled());
}

}  // namespace
