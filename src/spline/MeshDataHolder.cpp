/*
 * Keeps spline points beside the path they were built from; editing the path leaves them as they
 * are until UpdateSplinePoints runs.
 */
#include "spline/MeshDataHolder.h"

#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void MeshDataHolder::UpdateSplinePoints(float spacing, float minDeltaAngle, int precision) {
  // The builder requires this output; the holder does not keep it.
  float meshLength = 0.0f;
  splinePoints = path.PathToVertexSplineOpti(spacing, minDeltaAngle, meshLength, precision);
}

void MeshDataHolder::registerType(TypeRegistry& r) {
  r.component<MeshDataHolder>()
      .field("path", &MeshDataHolder::path)
      .field("splinePoints", &MeshDataHolder::splinePoints)
      .field("meshWidth", &MeshDataHolder::meshWidth);
}

}  // namespace skytoss
