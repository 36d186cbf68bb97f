// Extending a path, arcs at corners, moving points and controllers, and the notifications they raise.
#include <gtest/gtest.h>

#include "platform/core/Errors.h"
#include "SplineFixtures.h"

using namespace skytoss;
using namespace spline_test;

namespace {

// Counts how often a path reports a change. Path::OnUpdated is shared by all paths, so edits to
// several paths add up in one counter. TearDown must unsubscribe, because the lambda holds a
// pointer to this fixture and would otherwise outlive it.
struct PathEditing : ::testing::Test {
  int notifications = 0;
  Notification::Token token = 0;
  void SetUp() override { token = Path::OnUpdated.subscribe([this] { ++notifications; }); }
  void TearDown() override { Path::OnUpdated.unsubscribe(token); }
  // Returns the count and sets it back to zero, so a check covers just the edits since the
  // previous take.
  int take() { return std::exchange(notifications, 0); }
};

struct Expected {
  std::vector<Vector3> points, controllers, vectors;
  int notifications;
};

// The count is passed in as a value, so callers write take() in the argument list, which also
// clears the counter for the next step. The trace names the step in a failure message.
void expectPath(const Path& p, const Expected& e, int notifications, const char* step) {
  SCOPED_TRACE(step);
  expectArray(p.SegmentEnds(), e.points, "points");
  expectArray(p.CurveControllers(), e.controllers, "controllers");
  expectArray(p.SegmentVectors(), e.vectors, "segment vectors");
  EXPECT_EQ(notifications, e.notifications);
}

}  // namespace

TEST_F(PathEditing, WorkedExample) {
  Path p({0, 0, 0});
  // The extension of 2 has no effect on a first segment: the end lies at 10, not 12. A strength of
  // 0.5 puts both handles halfway, at z 5.
  p.AddSegmentTowards({0, 0, 1}, 10, 2, 0.5f);
  expectPath(p, {{{0, 0, 0}, {0, 0, 10}}, {{0, 0, 5}, {0, 0, 5}}, {{0, 0, 10}}, 1}, take(), "straight first");
  // Copies are kept at this stage and after the next one, so that later edits can branch off from
  // the same starting shapes without affecting each other.
  Path afterFirst(p);

  // The old direction is first extended by 2 to the corner (0,0,12), and the new end is 4 to the
  // side of it. The handles sit halfway along both legs, at (0,0,11) and (2,0,12). The recorded
  // vector is the request (4,0,0), not the difference between the end points, which is (4,0,2).
  p.AddSegmentTowards({1, 0, 0}, 4, 2, 0.5f);
  expectPath(p,
             {{{0, 0, 0}, {0, 0, 10}, {4, 0, 12}},
              {{0, 0, 5}, {0, 0, 5}, {0, 0, 11}, {2, 0, 12}},
              {{0, 0, 10}, {4, 0, 0}},
              1},
             take(), "turn");
  Path afterSecond(p);

  // Point 1 moves by 1 along x, and its handles, controllers 1 and 2, move by the same amount. The
  // recorded segment vectors stay as they were.
  p.MovePoint(1, {1, 0, 10}, true);
  expectPath(p,
             {{{0, 0, 0}, {1, 0, 10}, {4, 0, 12}},
              {{0, 0, 5}, {1, 0, 5}, {1, 0, 11}, {2, 0, 12}},
              {{0, 0, 10}, {4, 0, 0}},
              1},
             take(), "move point with its handles");

  // The corner at z 10 is rounded: the last point is pulled back by 2 to z 8, an arc leads to
  // (2,0,10), and the remaining 6 - 2 = 4 units run on to (6,0,10). The pulled-back point leaves
  // its handle at z 5. Three notifications come from the move, the arc and the remainder.
  afterFirst.AppendSegmentTowards({1, 0, 0}, 6, 2, 0.5f);
  expectPath(afterFirst,
             {{{0, 0, 0}, {0, 0, 8}, {2, 0, 10}, {6, 0, 10}},
              {{0, 0, 5}, {0, 0, 5}, {0, 0, 9}, {1, 0, 10}, {2, 0, 10}, {2, 0, 10}},
              {{0, 0, 10}, {6, 0, 0}, {4, 0, 0}},
              3},
             take(), "arc at the corner");

  // The point lies at z 10, so a handle 2 beyond it puts the mirrored partner 2 before it, at z 8.
  afterSecond.MoveCurveController(1, {0, 0, 12}, true, true);
  EXPECT_TRUE(near((*afterSecond.CurveControllers())[1], {0, 0, 12}));
  EXPECT_TRUE(near((*afterSecond.CurveControllers())[2], {0, 0, 8}));
  EXPECT_EQ(take(), 1);
}

TEST_F(PathEditing, AddSegmentAtOnAOnePointPath) {
  Path p({0, 0, 0});
  // The first handle is placed 0.01 from the start. The second goes a quarter of the way back from
  // the end towards the first: 10 - 0.25 * 9.99 = 7.5025. No segment vector is recorded by this
  // method.
  p.AddSegmentAt({0, 0, 10}, 0.25f);
  expectPath(p, {{{0, 0, 0}, {0, 0, 10}}, {{0, 0, 0.01f}, {0, 0, 7.5025f}}, {}, 1}, take(), "first");
  // The next segment leaves along the mirrored incoming handle.
  p.AddSegmentAt({5, 0, 10}, 0);
  // The incoming handle is 10 - 7.5025 = 2.4975 before the point, so the outgoing one lies the
  // same distance behind it. Strength 0 puts the other handle right on the end point.
  EXPECT_TRUE(near((*p.CurveControllers())[2], {0, 0, 10 + 2.4975f}));
  EXPECT_TRUE(near((*p.CurveControllers())[3], {5, 0, 10}));
  EXPECT_EQ(take(), 1);
}

TEST_F(PathEditing, TooShortRequestsAreIgnored) {
  struct Case { float length; size_t points; int notes; };
  // A length of exactly 0.12 is accepted and 0.1199 is dropped without an error. The three ways of
  // adding share this limit, hence three notifications per accepted round.
  for (Case c : {Case{0.12f, 2, 1}, Case{0.1199f, 1, 0}}) {
    Path a({0, 0, 0}), b({0, 0, 0}), d({0, 0, 0});
    a.AddSegmentTowards({0, 0, 1}, c.length, 0, 0.5f);
    b.AppendSegmentTowards({0, 0, 1}, c.length, 0, 0.5f);
    d.AddSegmentAt({0, 0, c.length}, 0.5f);
    EXPECT_EQ(a.SegmentEnds()->size(), c.points) << c.length;
    EXPECT_EQ(b.SegmentEnds()->size(), c.points) << c.length;
    EXPECT_EQ(d.SegmentEnds()->size(), c.points) << c.length;
    EXPECT_EQ(take(), 3 * c.notes) << c.length;
  }
}

TEST_F(PathEditing, AppendExtensionThreshold) {
  Path base = straightPath();
  Path noArc(base);
  // An extension below 0.1 counts as none, so no arc is built; the same call with exactly 0.1
  // further down does build one.
  noArc.AppendSegmentTowards({1, 0, 0}, 6, 0.0999f, 0.5f);
  // Same as a plain add with no extension, and the vector is recorded twice.
  Path plain(base);
  plain.AddSegmentTowards({1, 0, 0}, 6, 0, 0.5f);
  // Throws away the notifications raised so far, so that the arc case below is counted from zero.
  take();
  expectArray(noArc.SegmentEnds(), *plain.SegmentEnds(), "points");
  expectArray(noArc.CurveControllers(), *plain.CurveControllers(), "controllers");
  expectArray(noArc.SegmentVectors(), {{0, 0, 10}, {6, 0, 0}, {6, 0, 0}}, "vectors");

  Path arc(base);
  arc.AppendSegmentTowards({1, 0, 0}, 6, 0.1f, 0.5f);
  EXPECT_EQ(arc.NumberOfPoints(), 4);
  EXPECT_EQ(take(), 3);
  // An arc whose remainder is too short: move, own notification, nothing from the remainder.
  Path shortRest(base);
  // The arc uses 2 of the 2.05 units, and the 0.05 left over is below the minimum segment length.
  // The path therefore gains the arc's end point and nothing more.
  shortRest.AppendSegmentTowards({1, 0, 0}, 2.05f, 2, 0.5f);
  EXPECT_EQ(shortRest.NumberOfPoints(), 3);
  EXPECT_EQ(shortRest.SegmentVectors()->size(), 2u);
  EXPECT_EQ(take(), 2);
}

TEST_F(PathEditing, VerticalRequestIsTilted) {
  Path p = straightPath();
  p.AddSegmentTowards({0, 1, 0}, 5, 1, 0.5f);
  // The vector is recorded as requested, (0,5,0), although the segment itself is built from the
  // tilted one.
  expectArray(p.SegmentVectors(), {{0, 0, 10}, {0, 5, 0}}, "vectors");
  // The direction before the climb is remembered, because a vertical vector gives no sideways
  // direction to tilt towards.
  EXPECT_EQ(p.RecordedPreVerticalDir(), Vector3(0, 0, 1));
  // T = (0,0,11); the new end is T plus the tilted vector.
  EXPECT_TRUE(near(p.LastPoint(), Vector3(0, 0, 11) + Vector3(0, 4.5f, 0.05f)));
  EXPECT_EQ(take(), 1);

  // A vertical request after a vertical one keeps the recorded direction.
  p.AddSegmentTowards({0, -1, 0}, 2, 0, 0.5f);
  EXPECT_EQ(p.RecordedPreVerticalDir(), Vector3(0, 0, 1));
  // Point 2 was the end before this second request. Its extension is 0, so the new end is measured
  // straight from there: the height is 0.9 * 2 = 1.8 and the tilt stays 0.05 whatever the length.
  Vector3 before = (*p.SegmentEnds())[2];
  EXPECT_TRUE(near(p.LastPoint(), before + Vector3(0, -1.8f, 0.05f)));

  // With nothing recorded yet the tilt is zero and only the shortening applies.
  Path up(arr({{0, 0, 0}, {0, 1, 0}}), arr({{0, 0.5f, 0}, {0, 0.5f, 0}}), arr({{0, 1, 0}}), {});
  up.AddSegmentTowards({0, 1, 0}, 5, 0, 0.5f);
  // The climb starts at height 1 and is shortened to 0.9 * 5 = 4.5, which gives 5.5.
  EXPECT_TRUE(near(up.LastPoint(), {0, 5.5f, 0}));
  EXPECT_EQ(up.RecordedPreVerticalDir(), Vector3::zero());
}

TEST_F(PathEditing, VerticalRequestWithFewerThanTwoRecordedVectors) {
  // Segments added at points record no vectors; the recorded direction stands and the tilt applies.
  Path p({0, 0, 0});
  p.AddSegmentAt({0, 0, 10}, 0.5f);
  // Builds a path over the same arrays but with a recorded direction of (1,0,0), so the tilt must
  // show up along x and can't come from the segment, which runs along z.
  Path q(p.SegmentEnds(), p.CurveControllers(), p.SegmentVectors(), {1, 0, 0});
  take();
  q.AddSegmentTowards({0, 1, 0}, 5, 0, 0.5f);
  expectArray(q.SegmentVectors(), {{0, 5, 0}}, "vectors");
  EXPECT_EQ(q.RecordedPreVerticalDir(), Vector3(1, 0, 0));
  EXPECT_TRUE(near(q.LastPoint(), {0.05f, 4.5f, 10}));
  EXPECT_EQ(take(), 1);
}

TEST_F(PathEditing, MovePointDragsOnlyItsOwnHandles) {
  // Point 0 owns controller 0, point 1 owns controllers 1 and 2, and point 2 owns controller 3.
  // The end points thus drag one handle, and without autoMove none moves.
  struct Case { int point; bool autoMove; std::vector<Vector3> controllers; };
  Case cases[] = {
      {0, true, {{1, 0, 5}, {0, 0, 5}, {0, 0, 11}, {2, 0, 12}}},
      {2, true, {{0, 0, 5}, {0, 0, 5}, {0, 0, 11}, {3, 0, 12}}},
      {1, false, {{0, 0, 5}, {0, 0, 5}, {0, 0, 11}, {2, 0, 12}}},
  };
  for (auto& c : cases) {
    Path p = turnPath();
    Vector3 target = (*p.SegmentEnds())[static_cast<size_t>(c.point)] + Vector3(1, 0, 0);
    p.MovePoint(c.point, target, c.autoMove);
    EXPECT_EQ((*p.SegmentEnds())[static_cast<size_t>(c.point)], target) << c.point;
    expectArray(p.CurveControllers(), c.controllers, "controllers");
    EXPECT_EQ(take(), 1) << c.point;
  }
}

TEST_F(PathEditing, MoveCurveControllerMirrorRules) {
  // In these cases a notification is raised exactly when a partner is moved as well. Controllers 0
  // and 3 belong to the end points and have no partner, so they move alone even with mirror set.
  struct Case { int ctrl; Vector3 pos; bool mirror, matchSize; std::vector<Vector3> controllers; int notes; };
  Case cases[] = {
      {0, {1, 0, 1}, true, true, {{1, 0, 1}, {0, 0, 5}, {0, 0, 11}, {2, 0, 12}}, 0},
      {3, {2, 0, 13}, true, true, {{0, 0, 5}, {0, 0, 5}, {0, 0, 11}, {2, 0, 13}}, 0},
      {1, {0, 0, 12}, false, true, {{0, 0, 5}, {0, 0, 12}, {0, 0, 11}, {2, 0, 12}}, 0},
      {1, {0, 0, 12}, true, true, {{0, 0, 5}, {0, 0, 12}, {0, 0, 8}, {2, 0, 12}}, 1},
      // The partner (length 1) turns to the mirrored direction and keeps its length.
      {1, {-3, 0, 10}, true, false, {{0, 0, 5}, {-3, 0, 10}, {1, 0, 10}, {2, 0, 12}}, 1},
      // A side-B controller's partner is the same point's side-A controller.
      {2, {0, 0, 13}, true, true, {{0, 0, 5}, {0, 0, 7}, {0, 0, 13}, {2, 0, 12}}, 1},
  };
  for (auto& c : cases) {
    Path p = turnPath();
    p.MoveCurveController(c.ctrl, c.pos, c.mirror, c.matchSize);
    expectArray(p.CurveControllers(), c.controllers, "controllers");
    expectArray(p.SegmentEnds(), {{0, 0, 0}, {0, 0, 10}, {4, 0, 12}}, "points");
    EXPECT_EQ(take(), c.notes) << c.ctrl;
  }
  // Controller 1 gets a partner only once a further segment exists. Here its point is the last
  // one, so the mirror request changes nothing else.
  Path last = straightPath();
  last.MoveCurveController(1, {0, 0, 12}, true, true);
  expectArray(last.CurveControllers(), {{0, 0, 5}, {0, 0, 12}}, "controllers");
  EXPECT_EQ(take(), 0);
}

TEST_F(PathEditing, BadIndexOrEmptyPathFailsAndLeavesThePath) {
  // The arrays exist but hold nothing, which is not the same as passing null arrays.
  auto emptyPath = [] { return Path(arr({}), arr({}), arr({}), {}); };
  struct Case {
    const char* name;
    std::function<Path()> make;
    std::function<void(Path&)> edit;
  };
  Case cases[] = {
      {"add at on empty", emptyPath, [](Path& p) { p.AddSegmentAt({0, 0, 5}, 0.5f); }},
      {"add towards on empty", emptyPath, [](Path& p) { p.AddSegmentTowards({0, 0, 1}, 5, 1, 0.5f); }},
      {"append on empty", emptyPath, [](Path& p) { p.AppendSegmentTowards({0, 0, 1}, 5, 1, 0.5f); }},
      {"move point -1", turnPath, [](Path& p) { p.MovePoint(-1, {1, 1, 1}, true); }},
      {"move point 3", turnPath, [](Path& p) { p.MovePoint(3, {1, 1, 1}, true); }},
      {"move point of one-point path", [] { return Path({0, 0, 0}); },
       [](Path& p) { p.MovePoint(1, {1, 1, 1}, false); }},
      {"move controller 4", turnPath, [](Path& p) { p.MoveCurveController(4, {1, 1, 1}, true, true); }},
      {"move controller -1", turnPath, [](Path& p) { p.MoveCurveController(-1, {1, 1, 1}, false, false); }},
      // Arrays that disagree: the controller's point is missing.
      {"controller without point", [] { return Path(arr({{0, 0, 0}}), arr({{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}), arr({}), {}); },
       [](Path& p) { p.MoveCurveController(1, {5, 5, 5}, true, true); }},
      // A point whose handle is missing.
      {"point without handle", [] { return Path(arr({{0, 0, 0}, {0, 0, 3}}), arr({}), arr({}), {}); },
       [](Path& p) { p.MovePoint(0, {5, 5, 5}, true); }},
      {"add towards with missing handle",
       [] { return Path(arr({{0, 0, 0}, {0, 0, 3}}), arr({}), arr({}), {}); },
       [](Path& p) { p.AddSegmentTowards({1, 0, 0}, 5, 1, 0.5f); }},
  };
  for (auto& c : cases) {
    Path p = c.make();
    // The copy has its own arrays, so it shows any partial change. An edit has to check all its
    // indices before the first write and before notifying: moving point 0 with a missing handle
    // must not leave the point moved.
    Path before(p);
    EXPECT_THROW(c.edit(p), sky::IndexOutOfRangeError) << c.name;
    EXPECT_EQ(*p.SegmentEnds(), *before.SegmentEnds()) << c.name;
    EXPECT_EQ(*p.CurveControllers(), *before.CurveControllers()) << c.name;
    EXPECT_EQ(*p.SegmentVectors(), *before.SegmentVectors()) << c.name;
    EXPECT_EQ(take(), 0) << c.name;
  }
}
