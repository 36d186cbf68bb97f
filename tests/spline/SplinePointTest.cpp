// Spline points, segment evaluation, frame queries and the vector helpers.
#include <gtest/gtest.h>

#include "platform/core/Errors.h"
#include "spline/Helper.h"
#include "spline/SplinePoint.h"
#include "SplineFixtures.h"

using namespace skytoss;
using namespace spline_test;

namespace {

// Controllers at one and two thirds of the line make the cubic collapse to z = 3t, so a ratio maps
// to z directly: 0.5 gives 1.5.
Path line3() { return Path(arr({{0, 0, 0}, {0, 0, 3}}), arr({{0, 0, 1}, {0, 0, 2}}), arr({}), {}); }

}  // namespace

TEST(SplinePoints, RatioIsClampedToTheInnerParameterRange) {
  // Segment 1 is the bend, where both position and rotation change with the ratio. On the straight
  // segment the rotations would match whether or not the ratio was clamped.
  Path p = turnPath();
  struct Case { float ratio; float same; };
  for (Case c : {Case{0, 0.001f}, Case{-5, 0.001f}, Case{0.0005f, 0.001f}, Case{1, 0.999f}, Case{2, 0.999f},
                 Case{0.9995f, 0.999f}}) {
    // Exact equality is fair here: once clamped, both calls evaluate the same float. For example,
    // -5 and 0.0005 both become 0.001, and 2 and 0.9995 both become 0.999.
    SplinePoint a = SplinePoint::GetSplinePointAt(p, 1, c.ratio);
    SplinePoint b = SplinePoint::GetSplinePointAt(p, 1, c.same);
    EXPECT_EQ(a.position, b.position) << c.ratio;
    EXPECT_EQ(a.rotation, b.rotation) << c.ratio;
  }
  // Inside the range the ratio is used as given.
  EXPECT_NE(SplinePoint::GetSplinePointAt(p, 1, 0.002f).position, SplinePoint::GetSplinePointAt(p, 1, 0.001f).position);
}

TEST(SplinePoints, StraightSegmentMovesAlongTheLineWithOneRotation) {
  Path p = line3();
  SplinePoint mid = SplinePoint::GetSplinePointAt(p, 0, 0.5f);
  EXPECT_TRUE(near(mid.position, {0, 0, 1.5f}, 1e-6f));
  EXPECT_TRUE(sameRotation(mid.rotation, Quaternion::identity(), 1e-3f));
  // Starts below the line, so the first sample also passes the strict comparison. Ratios 0 and 1
  // are clamped, giving z = 0.003 and 2.997 rather than 0 and 3, and the order still holds.
  float lastZ = -1;
  for (float r : {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}) {
    SplinePoint sp = SplinePoint::GetSplinePointAt(p, 0, r);
    EXPECT_GT(sp.position.z, lastZ);
    EXPECT_EQ(sp.position.x, 0.0f);
    EXPECT_TRUE(sameRotation(sp.rotation, Quaternion::identity(), 1e-3f)) << r;
    lastZ = sp.position.z;
  }
}

TEST(SplinePoints, FrameQueriesGiveWorldPoints) {
  SplinePoint sp(Vector3(5, 0, 0), Vector3::forward());
  // The queries return the position plus a unit offset, not a bare direction: up gives (5,0,0) +
  // (0,1,0), and the tangent gives (5,0,0) + (0,0,1).
  EXPECT_TRUE(near(SplinePoint::GetNormal(sp), {5, 1, 0}));
  EXPECT_TRUE(near(SplinePoint::GetTan(sp), {5, 0, 1}));
  // Index 0 is the left vertex and index 1 the right, each the given distance from the centre: 5 -
  // 2 = 3 and 5 + 2 = 7. A negative distance swaps the sides, and zero puts both on the centre.
  auto sides = SplinePoint::GetSideVerts(sp, 2);
  EXPECT_TRUE(near(sides[0], {3, 0, 0}));
  EXPECT_TRUE(near(sides[1], {7, 0, 0}));
  auto swapped = SplinePoint::GetSideVerts(sp, -2);
  EXPECT_TRUE(near(swapped[0], {7, 0, 0}));
  auto flat = SplinePoint::GetSideVerts(sp, 0);
  EXPECT_TRUE(near(flat[0], {5, 0, 0}));
  EXPECT_TRUE(near(flat[1], {5, 0, 0}));

  // Facing +x after a quarter turn about up: left is +z, right is -z.
  SplinePoint turned(Vector3(1, 2, 3), Vector3::right());
  auto t = SplinePoint::GetSideVerts(turned, 1);
  EXPECT_TRUE(near(t[0], {1, 2, 4}));
  EXPECT_TRUE(near(t[1], {1, 2, 2}));
  EXPECT_TRUE(near(SplinePoint::GetTan(turned), {2, 2, 3}));
}

TEST(SplinePoints, PathFormsEvaluateTheSegmentFirst) {
  Path p = turnPath();
  SplinePoint sp = SplinePoint::GetSplinePointAt(p, 1, 0.3f);
  // The path overloads must do the same arithmetic as sampling first and querying afterwards, so
  // the results are compared exactly, without a tolerance.
  EXPECT_EQ(SplinePoint::GetNormal(p, 1, 0.3f), SplinePoint::GetNormal(sp));
  EXPECT_EQ(SplinePoint::GetTan(p, 1, 0.3f), SplinePoint::GetTan(sp));
  EXPECT_EQ(SplinePoint::GetSideVerts(p, 1, 0.3f, 1.5f), SplinePoint::GetSideVerts(sp, 1.5f));
  // The strip never banks: both side vertices stay at the sample's height.
  auto s = SplinePoint::GetSideVerts(sp, 1.5f);
  EXPECT_NEAR(s[0].y, sp.position.y, 1e-5f);
  EXPECT_NEAR(s[1].y, sp.position.y, 1e-5f);
}

TEST(SplinePoints, SegmentOutsideThePathFails) {
  Path p = turnPath();
  // The path has segments 0 and 1, so 2 is the first index past the end. The ratio is valid
  // throughout, which leaves the segment index as the cause of the error.
  for (int seg : {-1, 2, 100}) {
    EXPECT_THROW(SplinePoint::GetSplinePointAt(p, seg, 0.5f), sky::IndexOutOfRangeError) << seg;
    EXPECT_THROW(SplinePoint::GetNormal(p, seg, 0.5f), sky::IndexOutOfRangeError) << seg;
    EXPECT_THROW(SplinePoint::GetTan(p, seg, 0.5f), sky::IndexOutOfRangeError) << seg;
    EXPECT_THROW(SplinePoint::GetSideVerts(p, seg, 0.5f, 1), sky::IndexOutOfRangeError) << seg;
  }
}

TEST(SplinePoints, ZeroTangentGivesIdentity) {
  // With the ends and both controllers on one point, the derivative is zero and gives no direction
  // to look along, so the rotation falls back to identity. The position can be compared exactly
  // because at 0.5 the cubic weights 0.125, 0.375, 0.375 and 0.125 are exact floats that sum to 1.
  Path p(arr({{1, 1, 1}, {1, 1, 1}}), arr({{1, 1, 1}, {1, 1, 1}}), arr({}), {});
  SplinePoint sp = SplinePoint::GetSplinePointAt(p, 0, 0.5f);
  EXPECT_EQ(sp.position, Vector3(1, 1, 1));
  EXPECT_EQ(sp.rotation, Quaternion::identity());
}

TEST(Helpers, VectorFunctions) {
  SplinePoint a(Vector3(1, 2, 3), Vector3::forward());
  SplinePoint b(Vector3(4, 6, 3), Vector3::right());
  // Distance returns the offset from a to b, not a length: (4-1, 6-2, 3-3) = (3,4,0), where a
  // length would be 5.
  EXPECT_EQ(Helper::Distance(a, b), Vector3(3, 4, 0));
  EXPECT_EQ(Helper::VectorFromTo({1, 2, 3}, {4, 6, 3}), Vector3(3, 4, 0));
  EXPECT_EQ(Helper::GetVectorFromTo({1, 2}, {4, 6}), sky::Vector2(3, 4));
  // The vector form applies the rotation alone, while the position form also adds the point's
  // position. b faces +x, so local (0,0,1) becomes (1,0,0), and adding (4,6,3) gives (5,6,3).
  EXPECT_TRUE(near(Helper::LocToGlobVector(b, {0, 0, 1}), {1, 0, 0}));
  EXPECT_TRUE(near(Helper::LocToGlobPos(b, {0, 0, 1}), {5, 6, 3}));
  std::vector<int> list{7};
  Helper::Add3(list, 1, 2, 3);
  EXPECT_EQ(list, (std::vector<int>{7, 1, 2, 3}));
}
