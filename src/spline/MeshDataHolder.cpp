#include "spline/MeshDataHolder.h"

namespace skytoss {

void MeshDataHolder::UpdateSplinePoints(float spacing, float minDeltaAngle, int precision) {
  float meshLength = 0.0f;
  // Built aside, so a failed build leaves the old points; then the two buffers trade places.
  path.PathToVertexSplineOpti(spacing, minDeltaAngle, meshLength, precision, spare_);
  splinePoints.swap(spare_);
}

}  // namespace skytoss
