/*
 * Samples cubic Bezier segments of a Path into a position and a rotation, and derives points
 * beside, above and ahead of a sample from that frame. The overloads taking a path sample it first
 * and then pass the result to the overload taking a SplinePoint.
 */
#include "spline/SplinePoint.h"

#include "platform/content/TypeRegistry.h"
#include "platform/math/Mathf.h"
#include "spline/Helper.h"
#include "spline/Path.h"

namespace skytoss {

using namespace sky;

SplinePoint::SplinePoint(const Vector3& pos, const Vector3& fwdDir)
    : position(pos), rotation(Quaternion::lookRotation(fwdDir, Vector3::up())) {}

SplinePoint SplinePoint::GetSplinePointAt(const Path& path, int segmentIndex, float ratio) {
  // The ends are never sampled exactly, so the tangent there is never taken from a degenerate handle.
  float t = sky::Mathf::clamp(ratio, 0.001f, 0.999f);
  auto p = path.GetSegmentBezierPoints(segmentIndex);
  // Repeated lerps reduce four points to three, two and one. For control points at 0, 1, 2, 3 on a
  // line and t = 0.5: a, b, c are 0.5, 1.5, 2.5, d and e are 1 and 2, and the sample is 1.5. The
  // line from d to e is the tangent there.
  auto lerp = [t](const Vector3& a, const Vector3& b) { return a + (b - a) * t; };
  Vector3 a = lerp(p[0], p[1]), b = lerp(p[1], p[2]), c = lerp(p[2], p[3]);
  Vector3 d = lerp(a, b), e = lerp(b, c);
  return SplinePoint(lerp(d, e), (e - d).normalized());
}

Vector3 SplinePoint::GetNormal(const Path& path, int segmentIndex, float ratio) {
  return GetNormal(GetSplinePointAt(path, segmentIndex, ratio));
}

Vector3 SplinePoint::GetNormal(const SplinePoint& sp) { return Helper::LocToGlobPos(sp, Vector3::up()); }

Vector3 SplinePoint::GetTan(const Path& path, int segmentIndex, float ratio) {
  return GetTan(GetSplinePointAt(path, segmentIndex, ratio));
}

Vector3 SplinePoint::GetTan(const SplinePoint& sp) { return Helper::LocToGlobPos(sp, Vector3::forward()); }

std::array<Vector3, 2> SplinePoint::GetSideVerts(const Path& path, int segmentIndex, float ratio, float distance) {
  return GetSideVerts(GetSplinePointAt(path, segmentIndex, ratio), distance);
}

std::array<Vector3, 2> SplinePoint::GetSideVerts(const SplinePoint& sp, float distance) {
  // The offset is scaled in the sample's local frame, so the vertices end up 2 * distance apart.
  // RoadStrip passes half the road width and relies on left coming first.
  Vector3 left = Helper::LocToGlobPos(sp, Vector3::left() * distance);
  Vector3 right = Helper::LocToGlobPos(sp, Vector3::right() * distance);
  return {left, right};
}

void SplinePoint::registerType(TypeRegistry& r) {
  r.record<SplinePoint>("SplinePoint")
      .field("position", &SplinePoint::position)
      .hint("World position of the sample.")
      .field("rotation", &SplinePoint::rotation)
      .hint("The sample's frame: forward along the curve, up as close to world up as the curve allows.");
}

}  // namespace skytoss
