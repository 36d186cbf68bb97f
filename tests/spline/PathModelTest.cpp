// The path's data, constructors, accessors, index arithmetic and segment control points.
#include <gtest/gtest.h>

#include "platform/core/Errors.h"
#include "SplineFixtures.h"

using namespace skytoss;
using namespace spline_test;

TEST(PathModel, OnePointPath) {
  Path p({1, 2, 3});
  EXPECT_EQ(p.NumberOfPoints(), 1);
  EXPECT_EQ(p.LastPointIndex(), 0);
  EXPECT_EQ(p.NumberOfSegs(), 0);
  // With no segments yet, the next one to be added counts as the first.
  EXPECT_TRUE(PathTestAccess::IsFirstSegment(p));
  EXPECT_EQ(p.LastPoint(), Vector3(1, 2, 3));
  EXPECT_EQ(p.NumberOfCrvCtrlrs(), 0);
  // An existing but empty list gives -1, that is size minus one, and reading the last controller
  // then throws.
  EXPECT_EQ(p.LastCrvCtrlrIndex(), -1);
  EXPECT_EQ(p.RecordedPreVerticalDir(), Vector3::zero());
  EXPECT_THROW(p.LastCrvController(), sky::IndexOutOfRangeError);
  EXPECT_THROW(p.GetSegmentBezierPoints(0), sky::IndexOutOfRangeError);
}

TEST(PathModel, SegmentControlPoints) {
  Path p = turnPath();
  EXPECT_EQ(p.NumberOfSegs(), 2);
  EXPECT_FALSE(PathTestAccess::IsFirstSegment(p));
  auto s1 = p.GetSegmentBezierPoints(1);
  // Segment 1 runs from point 1 to point 2 with controllers 2 and 3 between them; segment i uses
  // controllers 2i and 2i + 1.
  std::array<Vector3, 4> expected{Vector3(0, 0, 10), Vector3(0, 0, 11), Vector3(2, 0, 12), Vector3(4, 0, 12)};
  EXPECT_EQ(s1, expected);
  for (int bad : {2, -1}) {
    // The try block is written out because the message is checked as well as the type of the
    // error.
    try {
      p.GetSegmentBezierPoints(bad);
      ADD_FAILURE() << bad << " did not fail";
    } catch (const sky::IndexOutOfRangeError& e) {
      EXPECT_NE(std::string(e.what()).find("Path: '"), std::string::npos) << e.what();
    }
  }
}

TEST(PathModel, IndexArithmetic) {
  struct Case { int ctrl; int point; bool sideB; };
  // Controller c belongs to point (c + 1) / 2 in whole numbers, so 3 and 4 both give point 2. Even
  // controllers are side B, and the one of point p is 2p.
  for (Case c : {Case{0, 0, true}, Case{1, 1, false}, Case{2, 1, true}, Case{3, 2, false}, Case{4, 2, true}}) {
    EXPECT_EQ(PathTestAccess::IndexOfPointOfCtrlr(c.ctrl), c.point) << c.ctrl;
    EXPECT_EQ(PathTestAccess::IsSideBController(c.ctrl), c.sideB) << c.ctrl;
  }
  EXPECT_EQ(PathTestAccess::IndexOfSideBCtrlrOfPoint(3), 6);
}

TEST(PathModel, AbsentAndEmptyArrays) {
  Path absent(nullptr, nullptr, nullptr, {});
  EXPECT_EQ(absent.NumberOfPoints(), 0);
  EXPECT_EQ(absent.LastPointIndex(), 0);
  EXPECT_EQ(absent.NumberOfSegs(), 0);
  EXPECT_EQ(absent.NumberOfCrvCtrlrs(), 0);
  EXPECT_EQ(absent.LastCrvCtrlrIndex(), 0);
  EXPECT_EQ(absent.LastPoint(), Vector3(0, 0, 0));
  EXPECT_EQ(absent.LastCrvController(), Vector3(1, 1, 1));
  EXPECT_THROW(absent.GetSegmentBezierPoints(0), sky::IndexOutOfRangeError);

  Path empty(arr({}), arr({}), arr({}), {});
  EXPECT_EQ(empty.NumberOfSegs(), 0);
  EXPECT_EQ(empty.LastPointIndex(), -1);
  EXPECT_THROW(empty.LastPoint(), sky::IndexOutOfRangeError);
}

TEST(PathModel, CopyIsDeepAdoptionIsShared) {
  Path original = straightPath();
  Path copy(original);
  copy.AddSegmentTowards({1, 0, 0}, 4, 2, 0.5f);
  copy.MovePoint(0, {9, 9, 9}, true);
  expectArray(original.SegmentEnds(), {{0, 0, 0}, {0, 0, 10}}, "original points");
  expectArray(original.CurveControllers(), {{0, 0, 5}, {0, 0, 5}}, "original controllers");
  expectArray(original.SegmentVectors(), {{0, 0, 10}}, "original vectors");

  auto pts = arr({{0, 0, 0}, {0, 0, 10}});
  auto ctrl = arr({{0, 0, 5}, {0, 0, 5}});
  auto vecs = arr({{0, 0, 10}});
  // This constructor keeps the arrays it is given, so later edits are visible through pts, ctrl
  // and vecs. Callers that want independence must copy the path instead.
  Path adopted(pts, ctrl, vecs, {0, 0, 1});
  EXPECT_EQ(adopted.SegmentEnds(), pts);
  EXPECT_EQ(adopted.RecordedPreVerticalDir(), Vector3(0, 0, 1));
  adopted.AddSegmentTowards({1, 0, 0}, 4, 2, 0.5f);
  EXPECT_EQ(pts->size(), 3u);
  EXPECT_EQ(ctrl->size(), 4u);
  EXPECT_EQ(vecs->size(), 2u);
}

TEST(PathModel, NotificationsRunInOrderAndSnapshotNewSubscribers) {
  std::vector<int> calls;
  Notification n;
  Notification::Token late = 0;
  auto a = n.subscribe([&] { calls.push_back(1); });
  n.subscribe([&] {
    calls.push_back(2);
    // The guard on late adds the third subscriber once, not on every raise. It is not called
    // during the raise that adds it, but it is during the next.
    if (!late) late = n.subscribe([&] { calls.push_back(3); });
  });
  n.raise();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  calls.clear();
  n.unsubscribe(a);
  n.raise();
  EXPECT_EQ(calls, (std::vector<int>{2, 3}));
}
