// OrvLine: waypoints in text order, the cached route and its queries, copies placed by count or by step, the
// debug drawing, and the runs that place nothing.
#include "PlacementFixture.h"
#include "placement/OrvLine.h"
#include "platform/render/Renderer.h"

using namespace placement_test;
using skytoss::OrvLine;

namespace {

// Exercises a component that runs a route through its child waypoints, caches the distances along
// it and places copies of templates on it. A test opens a scene with the line, its waypoints, an
// empty parent for the copies and two templates, then normally fills the cache by calling the
// debug drawing. Position queries fail until that cache exists, whereas a run can measure the
// route itself. Results are read back from the children of the parent object or from the fields
// the run rewrites.
std::string waypoint(const std::string& name, const Vector3& p, const std::string& parent = "Line") {
  return object(name, "",
                R"("parent": ")" + parent + R"(", "transform": {"position": [)" + std::to_string(p.x) + ", " +
                    std::to_string(p.y) + ", " + std::to_string(p.z) + "]}");
}

struct LineTest : PlacementHost {
  // The templates stand at heights 50 and 60, far off the routes, so a copy left at its template's
  // place fails the position checks. Waypoints become children of the line in the order given,
  // which need not be their route order.
  void openLine(const std::string& fields, const std::vector<std::pair<std::string, Vector3>>& wps,
                bool authoring = true) {
    std::vector<std::string> objs{
        object("Line", R"({"type": "OrvLine", "fields": )" + fields + "}"),
        object("Out"),
        object("Tpl", "", R"("transform": {"position": [0, 50, 0]})"),
        object("Tpl2", "", R"("transform": {"position": [0, 60, 0]})")};
    for (auto& [n, p] : wps) objs.push_back(waypoint(n, p));
    open(authoring, scene(objs));
  }
  OrvLine& line() { return on<OrvLine>("Line"); }
  // World positions in child order. The run tests compare them by index, so they also check the
  // order in which copies are made.
  std::vector<Vector3> copies() {
    std::vector<Vector3> out;
    for (sky::Transform* c : named("Out").transform().children()) out.push_back(c->position());
    return out;
  }
  // The debug drawing is what stores points and distances, so it serves here as the caching step.
  // It also adds debug lines, which matters to a test that counts them.
  void cache() { line().DrawGizmos(false); }
};

// Two pieces of length 3 and 2 on the x axis: 5 in all when open, and 10 when closed because the
// way back from x = 5 adds another 5.
const std::vector<std::pair<std::string, Vector3>> kStraight{{"W0", {0, 0, 0}}, {"W1", {3, 0, 0}}, {"W2", {5, 0, 0}}};
// The closing brace is left off on purpose: each test appends its own members and then closes the
// object.
const char* kRunFields = R"({"smoothRoute": false, "ParentTarget": {"ref": "Out"}, "Items": [{"ref": "Tpl"}])";

TEST_F(LineTest, WaypointsFollowTheCulturesTextOrder) {
  // Positions do not matter here, only names. A comparison by character code would put "B" before
  // "a"; the expected order ignores that case difference. Digits compare as text, so "WP 10" comes
  // before "WP 2".
  openLine("{}", {{"WP 2", {}}, {"WP 10", {}}, {"B", {}}, {"WP 1", {}}, {"a", {}}});
  line().AssignChildren();
  std::vector<std::string> names;
  for (sky::Transform* w : line().Waypoints()) names.push_back(w->object().name());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "B", "WP 1", "WP 10", "WP 2"}));
  EXPECT_TRUE(line().UseChildren);
}

TEST_F(LineTest, OpenAndClosedRoutesCacheTheirDistances) {
  for (bool loop : {false, true}) {
    openLine(std::string(R"({"smoothRoute": false, "Loop": )") + (loop ? "true" : "false") + "}", kStraight);
    EXPECT_FLOAT_EQ(line().Length(), 0) << "nothing cached yet";
    EXPECT_THROW(line().GetRoutePosition(1), sky::ArgumentError);
    cache();
    // A closed route stores one extra entry for the return to the start, so its last distance is
    // the full length.
    const std::vector<float> want = loop ? std::vector<float>{0, 3, 5, 10} : std::vector<float>{0, 3, 5};
    EXPECT_EQ(line().distances, want);
    EXPECT_EQ(line().points.size(), want.size());
    EXPECT_FLOAT_EQ(line().Length(), loop ? 10 : 5);
  }
}

struct QueryCase {
  bool loop;
  float dist;
  Vector3 expected;
};

TEST_F(LineTest, StraightPositionsAlongTheRoute) {
  // On the open route of length 5, a distance of 6 wraps to 1, exactly 5 stays at the end, and -1
  // stops at the start. On the closed route of length 10, 12 wraps to 2 and -1 wraps to 9, which
  // is 4 along the way back from x = 5 and so x = 1.
  for (const QueryCase& c : {QueryCase{false, 4, {4, 0, 0}}, QueryCase{false, 6, {1, 0, 0}}, QueryCase{false, -1, {0, 0, 0}},
                             QueryCase{false, 5, {5, 0, 0}}, QueryCase{false, 0, {0, 0, 0}}, QueryCase{true, 7.5f, {2.5f, 0, 0}},
                             QueryCase{true, 12, {2, 0, 0}}, QueryCase{true, -1, {1, 0, 0}}}) {
    openLine(std::string(R"({"smoothRoute": false, "Loop": )") + (c.loop ? "true" : "false") + "}", kStraight);
    cache();
    EXPECT_TRUE(near(line().GetRoutePosition(c.dist), c.expected)) << "loop " << c.loop << " dist " << c.dist;
  }
}

TEST_F(LineTest, SmoothRoutePassesThroughTheWaypointsAndBendsBetweenThem) {
  openLine(R"({"smoothRoute": true})", {{"W0", {0, 0, 0}}, {"W1", {4, 0, 0}}, {"W2", {4, 0, 4}}});
  cache();
  EXPECT_TRUE(near(line().GetRoutePosition(0), {0, 0, 0}));
  EXPECT_TRUE(near(line().GetRoutePosition(4), {4, 0, 0}));
  EXPECT_TRUE(near(line().GetRoutePosition(8), {4, 0, 4}));
  // Halfway into the second segment (t = 0.5), the end point repeated as p3.
  const Vector3 mid = line().GetRoutePosition(6);
  // The curve is a Catmull-Rom spline. With control x values 0, 4, 4, 4 at t = 0.5 it gives 0.5 *
  // (8 + 2 - 2 + 0.5) = 4.25, so the route swings slightly outside the corner. The z values 0, 0,
  // 4, 4 give 0.5 * (2 + 3 - 1) = 2.
  EXPECT_TRUE(near(mid, {4.25f, 0, 2}, 1e-4f));
  // The query leaves the indices of its segment behind: distance 6 lies between the cached 4 and
  // 8, that is, between waypoints 1 and 2.
  EXPECT_EQ(line().p1n, 1);
  EXPECT_EQ(line().p2n, 2);
  EXPECT_FLOAT_EQ(line().i, 0.5f);
}

TEST_F(LineTest, DirectionsAndNormalisedQueries) {
  openLine(R"({"smoothRoute": false})", kStraight);
  cache();
  EXPECT_TRUE(near(line().GetRoutePoint(1).direction, {1, 0, 0}));
  const OrvLine::RoutePoint end = line().GetRoutePoint(5);
  EXPECT_TRUE(near(end.position, {5, 0, 0}));
  EXPECT_TRUE(near(end.direction, {1, 0, 0})) << "the end looks along the last piece, not back to the start";
  // Fractions are clamped to the range 0 to 1 before scaling, so 1.5 means the end of the route
  // and does not wrap around.
  EXPECT_TRUE(near(line().GetRoutPositionNormalized(1.5f), line().GetRoutePosition(line().Length())));
  EXPECT_TRUE(near(line().GetRoutPositionNormalized(-1), {0, 0, 0}));
  EXPECT_TRUE(near(line().GetRoutePointNormalized(0.5f).position, {2.5f, 0, 0}));
}

TEST_F(LineTest, ClosestPointOnASegment) {
  struct Case {
    Vector3 p, expected;
  };
  // The nearest point is the projection onto the segment, limited to its ends: x = -3 gives 0, x =
  // 2 stays 2, and x = 9 gives 4.
  for (const Case& c : {Case{{-3, 1, 0}, {0, 0, 0}}, Case{{2, 5, 0}, {2, 0, 0}}, Case{{9, -1, 0}, {4, 0, 0}}})
    EXPECT_TRUE(near(OrvLine::ClosestPointOnLine({0, 0, 0}, {4, 0, 0}, c.p), c.expected));
}

struct RunCase {
  const char* fields;
  bool loop;
  std::vector<float> at;  // x of each copy along the straight route on x
  // The count and the step as the run leaves them in the component, since whichever of the two is
  // not in charge is recomputed.
  int frequency;
  float step;
};

// By count, the step is length / count: 10 / 4 = 2.5, and distance 7.5 lies on the way back at x =
// 2.5. By step, the count is rounded down: 10 / 3 gives 3 copies at 0, 3 and 6, the last at x = 4.
// A count of 0 falls back to the step, so 5 / 2 gives 2 copies. The far end of an open route gets
// no copy.
TEST_F(LineTest, RunPlacesCopiesByCountOrByStep) {
  // A closed route of length 10 (0 -> 3 -> 5 -> back) and an open one of 5.
  for (const RunCase& c : {RunCase{R"("Frequency": 4)", true, {0, 2.5f, 5, 2.5f}, 4, 2.5f},
                           RunCase{R"("UseFrequency": false, "StepSize": 3)", true, {0, 3, 4}, 3, 3},
                           RunCase{R"("Frequency": 5)", false, {0, 1, 2, 3, 4}, 5, 1},
                           RunCase{R"("Frequency": 0, "StepSize": 2)", false, {0, 2}, 2, 2}}) {
    openLine(std::string(kRunFields) + ", \"Loop\": " + (c.loop ? "true" : "false") + ", " + c.fields + "}", kStraight);
    cache();
    line().Run();
    const auto got = copies();
    ASSERT_EQ(got.size(), c.at.size()) << c.fields;
    for (size_t k = 0; k < got.size(); ++k) EXPECT_TRUE(near(got[k], {c.at[k], 0, 0})) << c.fields << " copy " << k;
    EXPECT_EQ(line().Frequency, c.frequency);
    EXPECT_FLOAT_EQ(line().StepSize, c.step);
    EXPECT_EQ(line().Children.size(), got.size());
  }
}

TEST_F(LineTest, ASecondRunReplacesTheCopiesOfTheFirst) {
  openLine(std::string(kRunFields) + R"(, "Frequency": 3})", kStraight);
  cache();
  line().Run();
  // Kept as a copy of the list, because the second run fills the component's own list with new
  // entries. The references test false once their objects are gone.
  std::vector<sky::Ref<sky::Transform>> first = line().Children;
  line().Run();
  for (auto& c : first) EXPECT_FALSE(c) << "destroyed at once in authoring mode";
  EXPECT_EQ(copies().size(), 3u);
}

TEST_F(LineTest, RunUsesTheLengthCachedBeforeTheWaypointsMoved) {
  openLine(std::string(kRunFields) + R"(, "Frequency": 5})", kStraight);
  cache();
  // Has to come after caching: the step is then 5 / 5 = 1 from the old length, not 13 / 5 = 2.6.
  named("W2").transform().setPosition({13, 0, 0});  // length 5 -> 13, not yet cached
  line().Run();
  EXPECT_FLOAT_EQ(line().StepSize, 1);
  EXPECT_TRUE(near(copies().back(), {4, 0, 0}));
  EXPECT_FLOAT_EQ(line().Length(), 13) << "the run itself refreshed the cache";
}

TEST_F(LineTest, AFirstRunWithoutAnyCacheMeasuresTheRouteFirst) {
  openLine(std::string(kRunFields) + R"(, "Frequency": 5})", kStraight);
  // The cache is left empty on purpose. Dividing the uncached length of 0 would give a step of 0
  // and stack the copies at the start.
  line().Run();
  EXPECT_FLOAT_EQ(line().StepSize, 1);
  EXPECT_TRUE(near(copies().back(), {4, 0, 0}));
}

TEST_F(LineTest, OffsetsLookForwardAndTemplatePicks) {
  openLine(R"({"smoothRoute": false, "ParentTarget": {"ref": "Out"}, "Items": [{"ref": "Tpl"}, {"ref": "Tpl2"}],
              "Frequency": 20, "LookForward": true, "posOffset": [0, 0, 1], "randomPosVariance": [0, 0.5, 0]})",
           {{"W0", {0, 0, 0}}, {"W1", {0, 0, 0}}, {"W2", {0, 0, 0}}});
  // A route along +x after re-placing the waypoints; the offset is along each copy's forward (+x).
  named("W1").transform().setPosition({3, 0, 0});
  named("W2").transform().setPosition({5, 0, 0});
  // The waypoints began on one spot, so the route has to be cached again after they are moved and
  // before the run reads its length.
  cache();
  line().Run();
  bool sawBoth[2] = {false, false};
  for (sky::Transform* c : named("Out").transform().children()) {
    EXPECT_TRUE(near(c->forward(), {1, 0, 0}, 1e-4f));
    EXPECT_LE(std::fabs(c->position().y), 0.5f + 1e-5f);
    // The offset of 1 on local z turns with the copy, so it shows up on world x and leaves world z
    // at 0.
    EXPECT_NEAR(c->position().z, 0, 1e-4);
    // A copy carries the name of its template, which tells which of the two was picked.
    sawBoth[c->object().name() == "Tpl2" ? 1 : 0] = true;
  }
  // The first copy sits at distance 0 plus the forward offset of 1. Its height is random, so the
  // expected point borrows the actual y and only x and z are checked.
  EXPECT_TRUE(near(named("Out").transform().child(0).position(), {1, named("Out").transform().child(0).position().y, 0}));
  EXPECT_TRUE(sawBoth[0] && sawBoth[1]);
}

TEST_F(LineTest, RunsThatPlaceNothing) {
  // In turn: no parent for the copies, no templates, spacing by step with no step given, and a
  // negative count. These runs end quietly rather than throwing.
  for (const char* fields : {R"({"Items": [{"ref": "Tpl"}]})", R"({"ParentTarget": {"ref": "Out"}})",
                             R"({"ParentTarget": {"ref": "Out"}, "Items": [{"ref": "Tpl"}], "UseFrequency": false})",
                             R"({"ParentTarget": {"ref": "Out"}, "Items": [{"ref": "Tpl"}], "Frequency": -1})"}) {
    openLine(fields, kStraight);
    cache();
    line().Run();
    EXPECT_TRUE(copies().empty()) << fields;
  }
  openLine(std::string(kRunFields) + "}", {{"W0", {0, 0, 0}}});
  line().Run();
  EXPECT_TRUE(copies().empty()) << "one waypoint is no route";
}

TEST_F(LineTest, AnEmptyTemplateEntryStopsTheRunKeepingTheCopiesMadeSoFar) {
  openLine(R"({"smoothRoute": false, "ParentTarget": {"ref": "Out"}, "Items": [{"ref": "Tpl"}, {"ref": "Tpl2"}], "Frequency": 30})",
           kStraight);
  cache();
  // Destroyed after the scene has resolved its references, so the second template entry is still
  // in the list but empty.
  destroyNow(named("Tpl2"));
  EXPECT_THROW(line().Run(), sky::MissingObjectError);
  // The component's list and the scene must agree even when a run is cut short, as the next run
  // uses the list to find what to remove.
  EXPECT_EQ(line().Children.size(), copies().size());
  EXPECT_LT(copies().size(), 30u);
}

TEST_F(LineTest, DebugDrawingTracesTheRouteInYellow) {
  struct Case {
    const char* fields;
    // A straight route draws one line per piece, plus the closing one when looped. A smooth route
    // is divided by the substeps; zero or negative values still draw, with one more line for the
    // loop.
    size_t lines;
    float alpha;
  };
  for (const Case& c : {Case{R"({"smoothRoute": false})", 2, 0.5f}, Case{R"({"smoothRoute": false, "Loop": true})", 3, 0.5f},
                        Case{R"({"editorVisualisationSubsteps": 5})", 5, 0.5f},
                        Case{R"({"editorVisualisationSubsteps": 0})", 1, 0.5f},
                        Case{R"({"editorVisualisationSubsteps": -3, "Loop": true})", 2, 0.5f}}) {
    openLine(c.fields, kStraight);
    sky::DebugLines& lines = sky::Renderer::current().debugLines();
    // Lines pile up in the shared renderer, so the list is emptied before each drawing that is
    // counted.
    lines.clear();
    line().DrawGizmos(false);
    EXPECT_EQ(lines.lines().size(), c.lines) << c.fields;
    for (const auto& l : lines.lines()) {
      EXPECT_FLOAT_EQ(l.color.a, c.alpha);
      EXPECT_FLOAT_EQ(l.color.b, 0);
    }
    lines.clear();
    // The flag passed in decides the opacity: 1 when true, 0.5 when false.
    line().DrawGizmos(true);
    ASSERT_FALSE(lines.lines().empty());
    EXPECT_FLOAT_EQ(lines.lines()[0].color.a, 1);
    EXPECT_TRUE(near(lines.lines()[0].from, {0, 0, 0}));
  }
}

TEST_F(LineTest, DebugLineToTheClosestPointOfTheFirstSegment) {
  openLine(R"({"smoothRoute": false, "ClosestPointTarget": {"ref": "Tpl"}})", kStraight);
  sky::DebugLines& lines = sky::Renderer::current().debugLines();
  lines.clear();
  line().DrawGizmos(false);  // no cache before this drawing: no closest-point line yet
  EXPECT_EQ(lines.lines().size(), 2u);
  named("Tpl").transform().setPosition({2, 7, 0});
  lines.clear();
  line().DrawGizmos(false);
  // The extra line is drawn first, ahead of the two route pieces. From (2, 7, 0) it drops straight
  // down to (2, 0, 0), within the first segment from 0 to 3.
  ASSERT_EQ(lines.lines().size(), 3u);
  EXPECT_TRUE(near(lines.lines()[0].from, {2, 7, 0}));
  EXPECT_TRUE(near(lines.lines()[0].to, {2, 0, 0}));
}

TEST_F(LineTest, TheAuthoringViewCachesTheRouteAndPlayingSwitchesTheLineOff) {
  openLine(R"({"smoothRoute": false})", kStraight, true);
  // A single authoring frame is enough to cache the route, with no explicit drawing call.
  host->step();
  EXPECT_FLOAT_EQ(line().Length(), 5);
  EXPECT_EQ(line().waypointList.circuit.tryGet(), &line());
  openLine(R"({"smoothRoute": false})", kStraight, false);
  host->step();
  EXPECT_FALSE(line().enabled());
  // The length stays 0 while playing, because the switched-off line has not cached anything.
  EXPECT_FLOAT_EQ(line().Length(), 0);
}

}  // namespace
