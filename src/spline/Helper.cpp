/*
 * Carries vectors out of a spline point's local frame into world space.
 */
#include "spline/Helper.h"

namespace skytoss {

using namespace sky;

Vector3 Helper::LocToGlobPos(const SplinePoint& spToTransform, const Vector3& localVector) {
  // Rotation comes before the offset; the other order would also swing the position about the
  // world origin.
  return spToTransform.position + spToTransform.rotation * localVector;
}

Vector3 Helper::LocToGlobVector(const SplinePoint& spToTransform, const Vector3& localVector) {
  return spToTransform.rotation * localVector;
}

Vector3 Helper::Distance(const SplinePoint& sp1, const SplinePoint& sp2) { return sp2.position - sp1.position; }

}  // namespace skytoss
