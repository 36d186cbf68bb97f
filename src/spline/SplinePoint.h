// SplinePoint: one sample of a curve, a position and a frame whose forward follows the tangent.
#pragma once
#include <array>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace skytoss {

using sky::Quaternion;
using sky::Vector3;

class Path;

/// A sample of a curve; its local left/right axis is always horizontal.
struct SplinePoint {
  Vector3 position;
  Quaternion rotation;

  SplinePoint() = default;
  /// The look rotation of fwdDir with world up as the up hint.
  SplinePoint(const Vector3& pos, const Vector3& fwdDir);

  /// Segment segmentIndex of path at ratio (clamped to 0.001..0.999), by de Casteljau's construction.
  static SplinePoint GetSplinePointAt(const Path& path, int segmentIndex, float ratio);
  /// The point one unit above the sample along its local up.
  static Vector3 GetNormal(const Path& path, int segmentIndex, float ratio);
  static Vector3 GetNormal(const SplinePoint& sp);
  /// The point one unit ahead of the sample along its local forward.
  static Vector3 GetTan(const Path& path, int segmentIndex, float ratio);
  static Vector3 GetTan(const SplinePoint& sp);
  /// Left vertex, then right vertex, `distance` to each side of the sample.
  static std::array<Vector3, 2> GetSideVerts(const Path& path, int segmentIndex, float ratio, float distance);
  static std::array<Vector3, 2> GetSideVerts(const SplinePoint& sp, float distance);

};

}  // namespace skytoss
