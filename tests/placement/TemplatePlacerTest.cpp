// OrvGrid and OrvCircle: copies of one template by spacing or count in the box, on the circle of the sphere's
// radius, the run skeleton (previous copies removed, the template required) and the switch-off while playing.
#include "PlacementFixture.h"
#include "placement/OrvCircle.h"
#include "placement/OrvGrid.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"

using namespace placement_test;
using skytoss::OrvCircle;
using skytoss::OrvGrid;

namespace {

// Tests two components that fill a volume with copies of one template, one on a grid in a box and
// the other on a circle with a sphere's radius. The fixture puts the collider and the component on
// one object and the template on another, then opens the scene in authoring or playing mode. A run
// first removes earlier copies and other children, then requires the template, then creates and
// records the new copies. The tests follow that order, including when the template is missing, and
// check what changes while playing.
struct PlacerTest : PlacementHost {
  void openPlacer(const std::string& volume, const std::string& placer, bool authoring = true,
                  const std::vector<std::string>& more = {}) {
    // The template is moved and turned on purpose: a copy that kept its place or its 30 degree yaw
    // would fail the checks for cell positions and zero rotation.
    std::vector<std::string> objs{object("Placer", volume + ", " + placer),
                                  object("Tpl", "", R"("transform": {"position": [7, 7, 7], "rotation": [0, 30, 0]})")};
    for (auto& m : more) objs.push_back(m);
    open(authoring, scene(objs));
  }
  void openGrid(const std::string& fields, const std::string& box = R"({"size": [4, 0, 0]})", bool authoring = true,
                const std::vector<std::string>& more = {}) {
    openPlacer(R"({"type": "BoxCollider", "fields": )" + box + "}",
               R"({"type": "OrvGrid", "fields": )" + fields + "}", authoring, more);
  }
  void openCircle(const std::string& fields, const std::string& sphere = R"({"radius": 2})", bool authoring = true) {
    openPlacer(R"({"type": "SphereCollider", "fields": )" + sphere + "}",
               R"({"type": "OrvCircle", "fields": )" + fields + "}", authoring);
  }
  OrvGrid& grid() { return on<OrvGrid>("Placer"); }
  OrvCircle& circle() { return on<OrvCircle>("Placer"); }
};

struct GridCase {
  const char* fields;
  const char* box;
  std::vector<Vector3> cells;
  // Values of the component's fields after the run. Count mode rewrites both, while spacing mode
  // leaves the count as it was.
  Vector3 padding, count;
};

// Spacing mode starts at the minimum face and steps while it still fits: 1.5 over a width of 4
// gives -2, -0.5 and 1, short of the far face. Count mode cuts 2.7 down to 2, raises 0 to 1, and
// derives the spacing as 4 / (2 - 1) = 4, with 1 on an axis of one cell. A spacing of zero or less
// yields no cells instead of an endless loop.
TEST_F(PlacerTest, GridCellsBySpacingOrByCount) {
  // Box centre 0, size (4, 0, 0): m = (-2, 0, 0).
  for (const GridCase& c :
       {GridCase{R"({"Prefab": {"ref": "Tpl"}})", R"({"size": [4, 0, 0]})",
                 {{-2, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {1, 2, 1}, {3, 1, 3}},
        GridCase{R"({"Prefab": {"ref": "Tpl"}, "Padding": [1.5, 2, 1]})", R"({"size": [4, 0, 0]})",
                 {{-2, 0, 0}, {-0.5f, 0, 0}, {1, 0, 0}}, {1.5f, 2, 1}, {3, 1, 3}},
        GridCase{R"({"Prefab": {"ref": "Tpl"}, "UseCount": true, "Count": [2.7, 0, 1]})", R"({"size": [4, 0, 0]})",
                 {{-2, 0, 0}, {2, 0, 0}}, {4, 1, 1}, {2, 1, 1}},
        // z varies fastest, x slowest.
        GridCase{R"({"Prefab": {"ref": "Tpl"}, "UseCount": true, "Count": [2, 1, 2]})", R"({"size": [2, 0, 2]})",
                 {{-1, 0, -1}, {-1, 0, 1}, {1, 0, -1}, {1, 0, 1}}, {2, 1, 2}, {2, 1, 2}},
        GridCase{R"({"Prefab": {"ref": "Tpl"}, "Padding": [0, 2, 1]})", R"({"size": [4, 0, 0]})", {}, {0, 2, 1}, {3, 1, 3}},
        GridCase{R"({"Prefab": {"ref": "Tpl"}, "Padding": [-1, 2, 1]})", R"({"size": [4, 0, 0]})", {}, {-1, 2, 1}, {3, 1, 3}}}) {
    openGrid(c.fields, c.box);
    grid().Run();
    // The loop below reads the recorded copies by index, so a wrong number of them has to stop the
    // test here.
    ASSERT_EQ(grid().gameObjects.size(), c.cells.size()) << c.fields;
    for (size_t k = 0; k < c.cells.size(); ++k) {
      sky::Transform& t = grid().gameObjects[k]->transform();
      EXPECT_EQ(t.parent(), &named("Placer").transform());
      EXPECT_TRUE(near(t.localPosition(), c.cells[k])) << c.fields << " cell " << k;
      EXPECT_TRUE(near(t.localEulerAngles(), {0, 0, 0}));
    }
    EXPECT_TRUE(near(grid().Padding, c.padding)) << c.fields;
    EXPECT_TRUE(near(grid().Count, c.count)) << c.fields;
    EXPECT_EQ(grid().positions.size(), c.cells.size());
  }
}

TEST_F(PlacerTest, GridJitterIsClampedOntoTheBox) {
  // The variance of 3 is larger than the box, so unclamped draws could leave it. Centre (0, 1, 0)
  // and size 2 give y from 0 to 2, and x and z from -1 to 1.
  openGrid(R"({"Prefab": {"ref": "Tpl"}, "UseCount": true, "Count": [3, 2, 3], "RandomVariance": [3, 3, 3]})",
           R"({"centre": [0, 1, 0], "size": [2, 2, 2]})");
  for (int round = 0; round < 10; ++round)
    for (const Vector3& p : grid().CreatePositions()) {
      EXPECT_TRUE(p.x >= -1 && p.x <= 1 && p.y >= 0 && p.y <= 2 && p.z >= -1 && p.z <= 1)
          << p.x << ", " << p.y << ", " << p.z;
    }
}

TEST_F(PlacerTest, ARunReplacesThePreviousCopiesAndTheChildrenButSparesTheTemplate) {
  // The template is itself a child of the placer, which puts it among the children that a run
  // clears. Width 2 at the default spacing of 1 makes three copies.
  openGrid(R"({"Prefab": {"ref": "Kept"}})", R"({"size": [2, 0, 0]})", true,
           {object("Old", "", R"("parent": "Placer")"),
            object("Kept", "", R"("parent": "Placer", "transform": {"position": [0, 5, 0]})")});
  grid().Run();
  EXPECT_EQ(grid().gameObjects.size(), 3u);
  // A copy of the list is taken, since the next run replaces the component's own.
  auto first = grid().gameObjects;
  EXPECT_THROW(named("Old"), sky::MissingKeyError);
  grid().Run();
  for (auto& c : first) EXPECT_FALSE(c);
  EXPECT_EQ(named("Placer").transform().childCount(), 4) << "three copies and the template";
  EXPECT_FALSE(named("Kept").destroyed());
}

TEST_F(PlacerTest, ARunWithoutATemplateRemovesEverythingAndThenFails) {
  openGrid(R"({"Prefab": {"ref": "Tpl"}})");
  grid().Run();
  ASSERT_EQ(named("Placer").transform().childCount(), 5);
  grid().Prefab = nullptr;
  // Caught by hand because the message text is checked as well as the error type.
  try {
    grid().Run();
    FAIL() << "no error";
  } catch (const sky::Error& e) {
    EXPECT_STREQ(e.what(), "Quillet requires a Prefab assigned.");
  }
  // The old copies are gone although the run failed, which shows that clearing comes before the
  // template check.
  EXPECT_EQ(named("Placer").transform().childCount(), 0);
  EXPECT_TRUE(grid().gameObjects.empty());
}

TEST_F(PlacerTest, GridRebuildsEveryAuthoringFrameWithRealtimeAndNeverWhilePlaying) {
  openGrid(R"({"Prefab": {"ref": "Tpl"}, "UpdateInRealTime": true})");
  host->step();
  // The first frame's copies are kept here so that the next frame can be shown to have destroyed
  // and rebuilt them.
  auto first = grid().gameObjects;
  ASSERT_EQ(first.size(), 5u);
  host->step();
  for (auto& c : first) EXPECT_FALSE(c);
  EXPECT_EQ(grid().gameObjects.size(), 5u);

  openGrid(R"({"Prefab": {"ref": "Tpl"}, "UpdateInRealTime": true})", R"({"size": [4, 0, 0]})", false);
  // Several frames pass with the realtime flag set, and still nothing is built, because the
  // component switches itself and its box off.
  host->step(3);
  EXPECT_TRUE(grid().gameObjects.empty());
  EXPECT_FALSE(grid().enabled());
  EXPECT_FALSE(grid().boxCollider()->enabled());
}

TEST_F(PlacerTest, ARunWhilePlayingRemovesTheToolWhenAsked) {
  for (bool destroyOnStart : {true, false}) {
    openGrid(std::string(R"({"Prefab": {"ref": "Tpl"}, "DestroyOnStart": )") + (destroyOnStart ? "true" : "false") + "}",
             R"({"size": [4, 0, 0]})", false);
    grid().Run();
    // Lets a frame pass before looking, so a removal that is carried out during the frame has
    // taken effect.
    host->step();
    EXPECT_EQ(named("Placer").component<OrvGrid>() == nullptr, destroyOnStart);
    // The collider exists only to describe the volume, so it must leave together with the
    // component, or stay with it.
    EXPECT_EQ(named("Placer").component<sky::BoxCollider>() == nullptr, destroyOnStart);
    EXPECT_EQ(named("Placer").transform().childCount(), 5) << "the copies stay";
  }
}

TEST_F(PlacerTest, MissingVolumesFailAndResetAttachesThem) {
  open(true, scene({object("G", R"({"type": "OrvGrid", "fields": {"Prefab": {"ref": "T"}}})"),
                    object("C", R"({"type": "OrvCircle", "fields": {"Prefab": {"ref": "T"}}})"), object("T")}));
  EXPECT_THROW(on<OrvGrid>("G").Run(), sky::MissingObjectError);
  EXPECT_THROW(on<OrvCircle>("C").Run(), sky::MissingObjectError);
  on<OrvGrid>("G").onAuthoringReset();
  on<OrvCircle>("C").onAuthoringReset();
  EXPECT_NE(on<OrvGrid>("G").boxCollider(), nullptr);
  EXPECT_NE(on<OrvCircle>("C").sphereCollider(), nullptr);
  on<OrvGrid>("G").Run();
  // On y a spacing of 2 does not fit a second time into height 1, which leaves one layer; x and z
  // have room for 1 / 1 + 1 = 2 cells.
  EXPECT_EQ(on<OrvGrid>("G").gameObjects.size(), 4u) << "padding (1, 2, 1) in the unit box: 2 x 1 x 2 cells";
}

struct CircleCase {
  const char* fields;
  std::vector<float> angles;
};

TEST_F(PlacerTest, CircleCopiesAroundTheOriginWhateverTheSphereCentre) {
  // The gap is 360 / count: 90 degrees for the default four copies and 120 for three. A rotation
  // offset of 1 turns the ring by half a gap, here 45 degrees. Counts of zero or less give no
  // copies and no error.
  for (const CircleCase& c : {CircleCase{R"({"Prefab": {"ref": "Tpl"}})", {0, 90, 180, 270}},
                              CircleCase{R"({"Prefab": {"ref": "Tpl"}, "RotationOffset": 1})", {45, 135, 225, 315}},
                              CircleCase{R"({"Prefab": {"ref": "Tpl"}, "Count": 3, "FaceOutwards": true})", {0, 120, 240}},
                              CircleCase{R"({"Prefab": {"ref": "Tpl"}, "Count": 0})", {}},
                              CircleCase{R"({"Prefab": {"ref": "Tpl"}, "Count": -2})", {}}}) {
    // The sphere's centre is far from the origin so that using it by mistake would show; only the
    // radius of 2 should count.
    openCircle(c.fields, R"({"centre": [5, 0, 5], "radius": 2})");
    circle().Run();
    ASSERT_EQ(circle().gameObjects.size(), c.angles.size()) << c.fields;
    const bool faces = std::string(c.fields).find("FaceOutwards") != std::string::npos;
    for (size_t k = 0; k < c.angles.size(); ++k) {
      const float a = c.angles[k] * sky::Mathf::Deg2Rad;
      sky::Transform& t = circle().gameObjects[k]->transform();
      // Angle 0 points along +z and grows towards +x, so 90 degrees is (2, 0, 0).
      EXPECT_TRUE(near(t.localPosition(), {2 * std::sin(a), 0, 2 * std::cos(a)})) << c.fields << " copy " << k;
      // Facing outwards means that the copy's forward axis, in the parent's space, points from the
      // centre to the copy.
      if (faces) EXPECT_TRUE(near(t.localRotation() * Vector3::forward(), t.localPosition().normalized()));
      else EXPECT_TRUE(near(t.localEulerAngles(), {0, 0, 0}));
    }
  }
}

TEST_F(PlacerTest, CircleVarianceIsOneDrawForEveryGap) {
  openCircle(R"({"Prefab": {"ref": "Tpl"}, "RandomVariance": 0.5})");
  for (int round = 0; round < 5; ++round) {
    circle().Run();
    const auto& r = circle().rotations;
    ASSERT_EQ(r.size(), 4u);
    // The gap of 90 degrees varies by up to half of itself, so it lies between 45 and 135. That
    // stays below 180, where the angle between two rotations would stop telling the gap apart from
    // its complement.
    const float gap = sky::Quaternion::angle(r[0], r[1]);
    EXPECT_GE(gap, 45 - 1e-3);
    EXPECT_LE(gap, 135 + 1e-3);
    // A separate draw per copy would make the gaps differ; one draw per run keeps them equal
    // within rounding.
    EXPECT_NEAR(sky::Quaternion::angle(r[1], r[2]), gap, 1e-2);
    EXPECT_NEAR(sky::Quaternion::angle(r[2], r[3]), gap, 1e-2);
  }
}

TEST_F(PlacerTest, CircleWithoutATemplateAndWhilePlaying) {
  openCircle(R"({"Prefab": {"ref": "Tpl"}})");
  circle().Run();
  circle().Prefab = nullptr;
  EXPECT_THROW(circle().Run(), sky::MissingObjectError);
  // As with the grid, the failed run has already cleared the copies of the one before.
  EXPECT_EQ(named("Placer").transform().childCount(), 0);

  openCircle(R"({"Prefab": {"ref": "Tpl"}, "UpdateInRealTime": true})", R"({"radius": 2})", false);
  // The realtime flag is on, yet two playing frames leave the placer without children.
  host->step(2);
  EXPECT_FALSE(circle().enabled());
  EXPECT_FALSE(circle().sphereCollider()->enabled());
  EXPECT_EQ(named("Placer").transform().childCount(), 0);
}

}  // namespace
