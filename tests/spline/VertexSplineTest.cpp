// Resampling a path into a vertex spline, and the holder of the result.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/core/Errors.h"
#include "platform/host/Host.h"
#include "spline/MeshDataHolder.h"
#include "SplineFixtures.h"

using namespace skytoss;
using namespace spline_test;

TEST(VertexSpline, StraightPathKeepsEverySample) {
  Path p = straightPath();
  // Starts at an impossible length, so the final check shows that the call wrote the value.
  float meshLength = -1;
  auto pts = p.PathToVertexSpline(1, meshLength);
  // Sampling runs from ratio 0.001 to 0.999, so the ends are 15 * 0.001 * 0.999 = 0.015 and 10 -
  // 0.015 = 9.985. In between, a sample is the last one found within the spacing, so gaps fall
  // slightly short of 1, as from 1.015 to 2.013.
  const float z[] = {0.015f, 1.015f, 2.013f, 3.012f, 4.008f, 5.005f, 6.002f, 7.000f, 7.994f, 8.994f, 9.985f};
  ASSERT_EQ(pts.size(), std::size(z));
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_NEAR(pts[i].position.z, z[i], 6e-4f) << i;
    EXPECT_EQ(pts[i].position.x, 0.0f);
    EXPECT_EQ(pts[i].position.y, 0.0f);
    EXPECT_TRUE(sameRotation(pts[i].rotation, Quaternion::identity(), 1e-3f)) << i;
    if (i > 0) {
      EXPECT_LE(pts[i].position.z - pts[i - 1].position.z, 1.0f + 1e-6f) << i;
    }
  }
  // On a straight line the gaps add up to last minus first: 9.985 - 0.015 = 9.970.
  EXPECT_NEAR(meshLength, 9.970f, 6e-4f);
  // Neither end is sampled exactly.
  EXPECT_NE(pts.front().position, p.SegmentEnds()->front());
  EXPECT_NE(pts.back().position, p.LastPoint());
}

TEST(VertexSpline, OptiKeepsOnlyTurningSamples) {
  Path p = straightPath();
  float full = 0;
  auto every = p.PathToVertexSpline(1, full);
  // Adds up the distances between neighbouring points, to compare the kept points with the length
  // the call reports.
  auto polyline = [](const std::vector<SplinePoint>& pts) {
    float l = 0;
    for (size_t i = 1; i < pts.size(); ++i) l += Vector3::distance(pts[i - 1].position, pts[i].position);
    return l;
  };
  // A straight stretch never turns: only the two ends remain, yet the length counts every accepted sample.
  float meshLength = -1;
  // A sample is kept when its turn exceeds the threshold. On a straight line the turn is 0, which
  // does not exceed 0, so the inner samples are dropped; with -1 below, 0 does exceed it and they
  // stay.
  auto ends = p.PathToVertexSplineOpti(1, 0, meshLength, 10);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(meshLength, 9.970f, 6e-4f);
  EXPECT_TRUE(near(ends.front().position, every.front().position, 1e-6f));
  EXPECT_TRUE(near(ends.back().position, every.back().position, 1e-6f));
  // A negative threshold appends every accepted sample, so the points trace the measured polyline.
  auto all = p.PathToVertexSplineOpti(1, -1, meshLength, 10);
  EXPECT_GE(all.size(), 11u);
  EXPECT_NEAR(meshLength, 9.970f, 6e-4f);
  EXPECT_FLOAT_EQ(polyline(all), meshLength);
}

TEST(VertexSpline, OptiTurnPathHasPointsAroundTheBendOnly) {
  Path p = turnPath();
  float meshLength = 0;
  // At least four points means the two ends and two or more on the bend, so the loop below has
  // something to check.
  auto pts = p.PathToVertexSplineOpti(1, 5, meshLength, 10);
  ASSERT_GE(pts.size(), 4u);
  EXPECT_NEAR(pts.front().position.z, 0.015f, 1e-3f);
  EXPECT_TRUE(near(pts.back().position, {4, 0, 12}, 0.02f));
  // Everything between the ends lies on the bend (past z = 10, off the x = 0 line).
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    EXPECT_GT(pts[i].position.z, 10.0f) << i;
    EXPECT_GT(pts[i].position.x, 0.0f) << i;
  }
  // The straight part adds about 10 and the bend at least its chord, the root of 4*4 + 2*2, about
  // 4.47. Summing the kept points alone could cut corners and come out shorter.
  EXPECT_GT(meshLength, 13.0f);
  EXPECT_LT(meshLength, 15.0f);
  // Samples that were not kept still count in the length.
  float every = 0;
  p.PathToVertexSpline(1, every);
  // The two methods choose different samples on the bend, so their chords differ a little and the
  // lengths agree only within a tolerance.
  EXPECT_NEAR(meshLength, every, 0.05f);
}

TEST(VertexSpline, PrecisionZeroTakesTheFirstSampleBeyondSpacing) {
  Path p = straightPath();
  float meshLength = 0;
  // The threshold of -1 keeps every accepted sample, so neighbouring points show the real step.
  // With precision 0 a step is not refined back under the spacing, so it is 1 or more, the reverse
  // of PathToVertexSpline. The last gap is left out because the end sample is added whatever
  // distance remains.
  auto pts = p.PathToVertexSplineOpti(1, -1, meshLength, 0);
  ASSERT_GT(pts.size(), 2u);
  for (size_t i = 1; i + 1 < pts.size(); ++i)
    EXPECT_GE(Vector3::distance(pts[i].position, pts[i - 1].position), 1.0f) << i;
}

TEST(VertexSpline, BadInputFailsAndLeavesThePath) {
  struct Case { const char* name; Path path; };
  // Neither path has a segment to sample. The empty one is built from arrays that are present but
  // empty, so the comparisons below can dereference them.
  Case cases[] = {{"one point", Path({1, 2, 3})}, {"empty", Path(arr({}), arr({}), arr({}), {})}};
  for (auto& c : cases) {
    Path before(c.path);
    float meshLength = 42;
    EXPECT_THROW(c.path.PathToVertexSpline(1, meshLength), sky::IndexOutOfRangeError) << c.name;
    EXPECT_THROW(c.path.PathToVertexSplineOpti(1, 0, meshLength, 10), sky::IndexOutOfRangeError) << c.name;
    EXPECT_EQ(*c.path.SegmentEnds(), *before.SegmentEnds()) << c.name;
    EXPECT_EQ(*c.path.CurveControllers(), *before.CurveControllers()) << c.name;
  }
  Path p = straightPath();
  float meshLength = 0;
  // The path is valid here, so the spacing alone causes the error. A spacing of zero or less could
  // never advance along the curve.
  for (float spacing : {0.0f, -1.0f}) {
    EXPECT_THROW(p.PathToVertexSpline(spacing, meshLength), sky::ArgumentError) << spacing;
    EXPECT_THROW(p.PathToVertexSplineOpti(spacing, 0, meshLength, 10), sky::ArgumentError) << spacing;
  }
}

TEST(VertexSpline, StraightThenSharpBendTerminates) {
  // The end gap of the straight part plus the start of the bend exceeds the spacing.
  Path p({0, 0, 0});
  p.AddSegmentTowards({0, 0, 1}, 10.5f, 0, 0.5f);
  p.AddSegmentAt({-3, 0, 10.2f}, 0.9f);
  p.AddSegmentAt({-3, 0, 0}, 0.1f);
  for (float spacing : {1.0f, 0.37f, 2.5f}) {
    float meshLength = 0;
    // Returning at all is the main check, since a sampler that makes no progress at the joint
    // would loop forever. The spacings vary where the samples fall around it.
    auto every = p.PathToVertexSpline(spacing, meshLength);
    EXPECT_GT(every.size(), 2u) << spacing;
    auto opti = p.PathToVertexSplineOpti(spacing, 1, meshLength, 10);
    EXPECT_GE(opti.size(), 2u) << spacing;
  }
}

TEST(VertexSpline, CoincidingSegmentIsSkipped) {
  // The second segment has its ends and both controllers on (0,0,4), so no sample on it can ever
  // be a full spacing away from the previous one.
  Path p(arr({{0, 0, 0}, {0, 0, 4}, {0, 0, 4}}), arr({{0, 0, 1}, {0, 0, 3}, {0, 0, 4}, {0, 0, 4}}), arr({}), {});
  float a = 0, b = 0;
  auto every = p.PathToVertexSpline(1, a);
  auto opti = p.PathToVertexSplineOpti(1, -1, b, 10);
  // The end sample comes from the coinciding segment: the first one stops at ratio 0.999, about z
  // = 3.997, which would miss this tolerance. The length is then about 4 - 0.003, within both
  // limits below.
  EXPECT_TRUE(near(every.back().position, {0, 0, 4}, 1e-5f));
  EXPECT_NEAR(a, 4.0f, 0.02f);
  EXPECT_NEAR(b, 4.0f, 0.05f);
}

TEST(VertexSpline, HolderRebuildsFromItsPath) {
  sky::HeadlessHost host;
  auto& holder = host.runtime().createObject("road").addComponent<MeshDataHolder>();
  holder.path = turnPath();
  holder.meshWidth = 6;
  // A marker point away from the path. The rebuild must replace the list: if it appended, the size
  // would be one more than expected.
  holder.splinePoints = {SplinePoint({7, 7, 7}, {0, 0, 1})};
  EXPECT_EQ(holder.MeshWidth(), 6.0f);
  EXPECT_EQ(holder.GetPath().NumberOfSegs(), 2);
  holder.UpdateSplinePoints(1, 5, 10);
  float meshLength = 0;
  auto expected = holder.path.PathToVertexSplineOpti(1, 5, meshLength, 10);
  ASSERT_EQ(holder.SplinePoints().size(), expected.size());
  EXPECT_EQ(holder.SplinePoints().back().position, expected.back().position);
  // A failed rebuild keeps what was there.
  EXPECT_THROW(holder.UpdateSplinePoints(0, 5, 10), sky::ArgumentError);
  EXPECT_EQ(holder.SplinePoints().size(), expected.size());
}
