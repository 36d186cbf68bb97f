// MeshDataHolder: a path, its vertex spline and the width of the strip laid along it, stored with the scene.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "spline/Path.h"
#include "spline/SplinePoint.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Holds the road data that traversers follow.
class MeshDataHolder : public sky::Component {
  SKY_COMPONENT(MeshDataHolder)

 public:
  Path path;
  std::vector<SplinePoint> splinePoints;
  float meshWidth = 0.0f;

  /// The holder's own spline points (not a copy).
  const std::vector<SplinePoint>& SplinePoints() const { return splinePoints; }
  float MeshWidth() const { return meshWidth; }
  Path& GetPath() { return path; }
  /// Rebuilds the spline points from the path with the turning-samples builder; on failure the old ones stay.
  void UpdateSplinePoints(float spacing, float minDeltaAngle, int precision);

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
