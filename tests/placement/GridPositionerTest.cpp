// GridPositioner: cells inside the box, centring of partly filled rows and layers, jitter, clamping, the child
// list and the orientation modes, on the authoring and the playing host.
#include "PlacementFixture.h"
#include "placement/GridPositioner.h"
#include "placement/TransformExtensions.h"
#include "platform/physics/Collider.h"

using namespace placement_test;
using skytoss::GridPositioner;

namespace {

// One layout: the two field strings go into the scene, count and spacing are per axis, and
// expected has one entry per child, not per cell.
struct GridCase {
  const char* label;
  const char* box;      // BoxCollider fields
  const char* grid;     // GridPositioner fields
  int children;
  Vector3 count;
  Vector3 spacing;
  std::vector<Vector3> expected;  // local positions of C0, C1, ...
};

std::string gridScene(const GridCase& c) {
  return toolScene("Grid", "BoxCollider", c.box, "GridPositioner", c.grid, c.children);
}

// Combines the authoring host with gtest's parameter source, so each layout runs as a test of its
// own under its label.
class GridCases : public PlacementHost, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridCases, ChildrenTakeTheirCells) {
  const GridCase& c = GetParam();
  open(true, gridScene(c));
  auto& grid = on<GridPositioner>("Grid");
  // Cells per axis come from the settings, not from the children: "ThreeCentred" has five cells
  // for three children.
  EXPECT_TRUE(near(grid.Count(), c.count));
  // In "DistanceMode" a width of 10 at distance 3 gives 4 cells. They stand 10 / 3 apart, not 3,
  // so the last one reaches the far face at 5.
  EXPECT_TRUE(near(grid.Spacing(), c.spacing));
  EXPECT_EQ(grid.TotalCount(), static_cast<int>(c.count.x * c.count.y * c.count.z));
  grid.ApplyPositioning();
  const auto got = childPositions("Grid");
  // The sizes must agree before the loop uses one index for both lists.
  ASSERT_EQ(got.size(), c.expected.size());
  // Cells start at the box's minimum corner, centre minus half the size. In
  // "SingleCellsSitOnTheMinimumFace" that is (1 - 2, 2 - 1, 3 - 3) = (-1, 1, 0), not the middle of
  // the box.
  for (size_t k = 0; k < got.size(); ++k) EXPECT_TRUE(near(got[k], c.expected[k])) << "child " << k;
}

// Box centre (0, 0, 0) and size (4, 0, 0): m = (-2, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    Layouts, GridCases,
    ::testing::Values(
        GridCase{"RowOfFive", R"({"size": [4, 0, 0]})", R"({"PositionValue": [5, 1, 1]})", 5, {5, 1, 1}, {1, 0, 0},
                 {{-2, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        GridCase{"ThreeCentred", R"({"size": [4, 0, 0]})", R"({"PositionValue": [5, 1, 1], "CenterPositions": true})",
                 3, {5, 1, 1}, {1, 0, 0}, {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}}},
        GridCase{"SingleCellsSitOnTheMinimumFace", R"({"centre": [1, 2, 3], "size": [4, 2, 6]})",
                 R"({"PositionValue": [1, 1, 1]})", 1, {1, 1, 1}, {0, 0, 0}, {{-1, 1, 0}}},
        GridCase{"DistanceMode", R"({"size": [10, 0, 0]})", R"({"m_PositionType": 1, "PositionValue": [3, 1, 1]})", 4,
                 {4, 1, 1}, {10.0f / 3, 0, 0}, {{-5, 0, 0}, {-5 + 10.0f / 3, 0, 0}, {-5 + 20.0f / 3, 0, 0}, {5, 0, 0}}},
        // 2 x 2 x 2 in a box of 2: L = 1, yOff = h.y = 1; row 0 full (xOff 0), row 1 has one child (xOff 1).
        GridCase{"CubeOfThreeCentred", R"({"size": [2, 2, 2]})", R"({"PositionValue": [2, 2, 2], "CenterPositions": true})",
                 3, {2, 2, 2}, {2, 2, 2}, {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}},
        // Five children on four cells: the fifth takes the last cell.
        GridCase{"MoreChildrenThanCells", R"({"size": [2, 0, 2]})", R"({"PositionValue": [2, 1, 2]})", 5, {2, 1, 2},
                 {2, 0, 2}, {{-1, 0, -1}, {1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, 1}}},
        // With more children than cells the stack of layers is too tall: L = 3 of cy = 2 moves it down by h.y.
        GridCase{"OverfullStackMovesDown", R"({"size": [0, 2, 0]})",
                 R"({"PositionValue": [1, 2, 1], "CenterPositions": true})", 3, {1, 2, 1}, {0, 2, 0},
                 {{0, -2, 0}, {0, 0, 0}, {0, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.label); });

struct GridTest : PlacementHost {
  // The default box is flat, 4 by 4 around the origin, so its minimum corner is (-2, 0, -2) and
  // three cells on an axis stand 2 apart.
  void openGrid(const std::string& fields, int n, const std::string& box = R"({"size": [4, 0, 4]})",
                bool authoring = true) {
    open(authoring, toolScene("Grid", "BoxCollider", box, "GridPositioner", fields, n));
  }
  // Fetched again on each call, since a test may open several scenes in a row.
  GridPositioner& grid() { return on<GridPositioner>("Grid"); }
};

TEST_F(GridTest, RealtimeJitterGivesNewPlacesEveryFrame) {
  // Four children on nine cells, with jitter on x and z and none on y. The places come from the
  // realtime update, as nothing calls ApplyPositioning.
  openGrid(R"({"m_UpdateInRealtime": true, "PositionValue": [3, 1, 3], "RandomPositionOffset": [0.5, 0, 0.5]})", 4);
  host->step();
  const auto first = childPositions("Grid");
  host->step();
  const auto second = childPositions("Grid");
  ASSERT_EQ(first.size(), 4u);
  for (size_t k = 0; k < first.size(); ++k) {
    EXPECT_FALSE(near(first[k], second[k])) << "child " << k;
    // Each draw stays within 0.5 of the same cell, so two frames differ by at most 1. A larger gap
    // would mean that jitter builds up from frame to frame.
    EXPECT_LE(std::fabs(second[k].x - first[k].x), 1.0f + 1e-4f);
  }
}

TEST_F(GridTest, ClampKeepsJitteredAndCentredPositionsInsideTheBox) {
  // Jitter of up to 5 is more than the whole box measures on any axis, so positions would often
  // fall outside without the clamp.
  openGrid(R"({"PositionValue": [3, 2, 3], "RandomPositionOffset": [5, 5, 5], "CenterPositions": true,
              "ClampWithinBounds": true})",
           2, R"({"centre": [1, 1, 1], "size": [4, 2, 4]})");
  for (int round = 0; round < 20; ++round)
    for (const Vector3& p : grid().CreatePositions()) {
      // The limits are centre plus and minus half the size: 1 - 2 = -1 and 1 + 2 = 3 on x and z, 0
      // and 2 on y. They are compared without a tolerance because a clamped value equals the limit
      // itself.
      EXPECT_TRUE(p.x >= -1 && p.x <= 3) << p.x;
      EXPECT_TRUE(p.y >= 0 && p.y <= 2) << p.y;
      EXPECT_TRUE(p.z >= -1 && p.z <= 3) << p.z;
    }
}

TEST_F(GridTest, WithoutClampTheJitterLeavesTheBoxAndDrawsAreFreshEachCall) {
  // The grid has no children, yet CreatePositions still returns its one cell: it works from the
  // cells alone.
  openGrid(R"({"PositionValue": [1, 1, 1], "RandomPositionOffset": [10, 0, 0]})", 0);
  float lo = 0, hi = 0;
  for (int k = 0; k < 50; ++k) {
    // The cell is at x = -2, so jitter of up to 10 spreads the draws between -12 and 8. Both
    // limits below are reached only if separate calls give different values.
    const float x = grid().CreatePositions().at(0).x;
    lo = std::min(lo, x), hi = std::max(hi, x);
  }
  EXPECT_LT(lo, -2.5f);  // m.x is -2: well outside the box on the low side
  EXPECT_GT(hi, 2.5f);
}

TEST_F(GridTest, InactiveChildrenAreNeitherCountedNorMovedUnlessIncluded) {
  // Three cells on a width of 4 stand at -2, 0 and 2. Without the inactive C1, C2 moves up to the
  // second cell at 0; with it, C2 keeps the third at 2.
  for (bool include : {false, true}) {
    openGrid(std::string(R"({"PositionValue": [3, 1, 1], "IncludeInactive": )") + (include ? "true" : "false") + "}",
             3, R"({"size": [4, 0, 0]})");
    named("C1").setActive(false);
    grid().ApplyPositioning();
    EXPECT_EQ(grid().ChildCount(), include ? 3 : 2);
    EXPECT_TRUE(near(named("C0").transform().localPosition(), {-2, 0, 0}));
    if (include) {
      EXPECT_TRUE(near(named("C1").transform().localPosition(), {0, 0, 0}));
      EXPECT_TRUE(near(named("C2").transform().localPosition(), {2, 0, 0}));
    } else {
      EXPECT_TRUE(near(named("C1").transform().localPosition(), {9, 9, 9})) << "an inactive child stays put";
      EXPECT_TRUE(near(named("C2").transform().localPosition(), {0, 0, 0})) << "the active ones close up";
    }
  }
}

TEST_F(GridTest, ChildListIsDirectChildrenInSiblingOrderByTheirOwnFlag) {
  // G is a child of A, not of P, so it must be missing from both lists; B is inactive by its own
  // flag and appears only in the full one.
  open(true, scene({object("P"), object("A", "", R"("parent": "P")"), object("B", "", R"("parent": "P", "active": false)"),
                    object("G", "", R"("parent": "A")")}));
  named("P").setActive(false);  // the parent's state does not matter, only each child's own flag
  auto& any = named("P").transform();
  const auto active = skytoss::TransformExtensions::GetChildrenTransforms(any, false);
  const auto all = skytoss::TransformExtensions::GetChildrenTransforms(any, true);
  // Checked first because the next line reads element 0.
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0]->object().name(), "A");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1]->object().name(), "B");
}

// One row per mode; yaws are the expected turns of C0, C1 and C2 in degrees.
struct OrientationCase {
  int mode;
  Vector3 value;
  std::vector<float> yaws;
};

TEST_F(GridTest, OrientationModesSetEachChildsRotation) {
  // Mode 0 keeps the yaw of 30, mode 1 gives each child 15, and mode 2 multiplies 15 by the index:
  // 0, 15, 30. The unlisted mode 7 sets the rotation to zero instead of keeping it.
  for (const OrientationCase& c : {OrientationCase{0, {0, 15, 0}, {30, 30, 30}}, OrientationCase{1, {0, 15, 0}, {15, 15, 15}},
                                   OrientationCase{2, {0, 15, 0}, {0, 15, 30}}, OrientationCase{7, {0, 15, 0}, {0, 0, 0}}}) {
    openGrid(R"({"PositionValue": [3, 1, 1], "m_OrientationType": )" + std::to_string(c.mode) +
                 R"(, "OrientationValue": [0, 15, 0]})",
             3);
    // The children are turned first, so that keeping a rotation and clearing it give different
    // results.
    for (auto* ch : grid().Children()) ch->setLocalEulerAngles({0, 30, 0});
    grid().ApplyPositioning();
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(named("C" + std::to_string(k)).transform().localEulerAngles().y, c.yaws[static_cast<size_t>(k)], 1e-3)
          << "mode " << c.mode << " child " << k;
  }
}

TEST_F(GridTest, NoCellsForTheChildrenFailsWithoutMovingAny) {
  // A negative count, a zero count, a zero distance and an unlisted position type each leave the
  // grid without cells.
  for (const char* fields : {R"({"PositionValue": [-2, 1, 1]})", R"({"PositionValue": [3, 0, 1]})",
                             R"({"m_PositionType": 1, "PositionValue": [0, 1, 1]})", R"({"m_PositionType": 5})"}) {
    openGrid(fields, 2);
    // Asking for the positions of such a grid is allowed and gives an empty list; the error comes
    // when a child needs a cell. It is raised before the first child moves, so C0 is still at its
    // starting place.
    EXPECT_TRUE(grid().CreatePositions().empty()) << fields;
    EXPECT_THROW(grid().ApplyPositioning(), sky::IndexOutOfRangeError) << fields;
    EXPECT_TRUE(near(named("C0").transform().localPosition(), {9, 9, 9})) << fields;
  }
}

TEST_F(GridTest, ASizeBeyondTheCellLimitIsRejected) {
  // 100 / 0.0001 is about a million cells on x and again on z, some 10^12 together. The call must
  // refuse such a size instead of trying to build the list.
  openGrid(R"({"m_PositionType": 1, "PositionValue": [0.0001, 1, 0.0001]})", 1, R"({"size": [100, 0, 100]})");
  EXPECT_THROW(grid().CreatePositions(), sky::ArgumentError);
}

TEST_F(GridTest, WithoutABoxEveryOperationFailsAndResetAttachesATriggerBox) {
  open(true, scene({object("Grid", R"({"type": "GridPositioner", "fields": {"PositionValue": [1, 1, 1]}})")}));
  // The accessor reports a missing box as null, while the operations that need its size throw.
  EXPECT_EQ(grid().boxCollider(), nullptr);
  EXPECT_THROW(grid().ApplyPositioning(), sky::MissingObjectError);
  EXPECT_THROW(grid().Count(), sky::MissingObjectError);
  grid().onAuthoringReset();
  ASSERT_NE(grid().boxCollider(), nullptr);
  EXPECT_TRUE(grid().boxCollider()->trigger);
  EXPECT_EQ(named("Grid").components<sky::BoxCollider>().size(), 1u);
  grid().onAuthoringReset();  // a reset keeps the one box
  EXPECT_EQ(named("Grid").components<sky::BoxCollider>().size(), 1u);
}

TEST_F(GridTest, PlayingDisablesTheBoxBeforeTheFirstFrameAuthoringKeepsIt) {
  for (bool authoring : {true, false}) {
    openGrid(R"({"m_UpdateInRealtime": true, "PositionValue": [3, 1, 1]})", 3, R"({"size": [4, 0, 0]})", authoring);
    host->step();
    // The box is enabled exactly when authoring, so the loop variable is the expected value.
    EXPECT_EQ(grid().boxCollider()->enabled(), authoring);
    // The place at x = 2 comes from the box's width of 4, so a disabled box must still supply its
    // size to the layout.
    EXPECT_TRUE(near(named("C2").transform().localPosition(), {2, 0, 0})) << "per frame in both modes";
  }
}

TEST_F(GridTest, CellByIndexIgnoresCentringAndListIndexIsZero) {
  openGrid(R"({"PositionValue": [3, 1, 3], "CenterPositions": true})", 1);
  // Column 2 and row 1 from the corner (-2, 0, -2) at spacing 2 give (2, 0, 0). Centring depends
  // on how many children there are, which a single cell does not consider.
  EXPECT_TRUE(near(grid().GetPosition(2, 0, 1), {2, 0, 0}));
  // The one-argument form does not look up a cell: counted along x, index 5 would be the same cell
  // as above, at (2, 0, 0), but the result is the origin.
  EXPECT_TRUE(near(grid().GetPosition(5), {0, 0, 0}));
}

}  // namespace
