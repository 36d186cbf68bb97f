// The mesh strip laid along a road from its side vertices and width.
#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/render/MeshView.h"
#include "spline/RoadStrip.h"
#include "SplineFixtures.h"

using namespace skytoss;
using namespace spline_test;

TEST(RoadStrip, SideVerticesHalfTheWidthApartFacingUp) {
  sky::HeadlessHost host;
  auto& rt = host.runtime();
  rt.beginBatch();
  auto& obj = rt.createObject("road");
  obj.transform().setPosition({0, 1, 0});
  auto& holder = obj.addComponent<MeshDataHolder>();
  holder.meshWidth = 4;
  // Along +z, then turning to +x.
  holder.splinePoints = {SplinePoint({0, 1, 0}, {0, 0, 1}), SplinePoint({0, 1, 10}, {0, 0, 1}),
                         SplinePoint({5, 1, 15}, {1, 0, 0})};
  obj.addComponent<RoadStrip>();
  rt.endBatch();
  auto* view = obj.component<sky::MeshView>();
  ASSERT_TRUE(view && view->builtMesh);
  const auto& m = *view->builtMesh;
  // Positions are relative to the object, whose height of 1 cancels the points' height. Each point
  // gives a left and a right vertex 2 units out, half of the width 4. At the last point the road
  // heads along +x, so the sides lie along z: 15 + 2 and 15 - 2.
  const Vector3 expected[] = {{-2, 0, 0}, {2, 0, 0}, {-2, 0, 10}, {2, 0, 10}, {5, 0, 17}, {5, 0, 13}};
  ASSERT_EQ(m.positions.size(), std::size(expected));
  for (size_t i = 0; i < m.positions.size(); ++i) EXPECT_TRUE(near(m.positions[i], expected[i])) << i;
  // Three vertex pairs enclose two quads of two triangles, 2 x 2 x 3 = 12 indices.
  ASSERT_EQ(m.indices.size(), 12u);
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
    // The cross product's y sign depends on the winding, so swapping two indices would fail here.
    EXPECT_GT(Vector3::cross(b - a, c - a).y, 0.0f) << "triangle " << t / 3 << " faces down";
  }
  EXPECT_FLOAT_EQ(m.uvs[2].y, 1.0f);  // 10 units along at 0.1 per unit
}
