#include "spline/MeshDataHolder.h"

namespace skytoss {

void MeshDataHolder::UpdateSplinePoints(float spacing, float minDeltaAngle, int precision) {
  float meshLength = 0.0f;
  splinePoints = path.PathToVertexSplineOpti(spacing, minDeltaAngle, meshLength, precision);
}

}  // namespace skytoss
