#include "spline/MeshDataHolder.h"

#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void MeshDataHolder::UpdateSplinePoints(float spacing, float minDeltaAngle, int precision) {
  float meshLength = 0.0f;
  // Built aside, so a failed build leaves the old points; then the two buffers trade places.
  path.PathToVertexSplineOpti(spacing, minDeltaAngle, meshLength, precision, spare_);
  splinePoints.swap(spare_);
}

void MeshDataHolder::registerType(TypeRegistry& r) {
  r.component<MeshDataHolder>()
      .field("path", &MeshDataHolder::path)
      .hint("The editable path the road follows.")
      .field("splinePoints", &MeshDataHolder::splinePoints)
      .hint("The points sampled along the path, with their frames.")
      .field("meshWidth", &MeshDataHolder::meshWidth)
      .hint("Width of the road strip along the points.");
}

}  // namespace skytoss
