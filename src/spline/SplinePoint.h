// SplinePoint: one sample of a curve, a position and a frame whose forward follows the tangent.
#pragma once
#include <array>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

class Path;

/// A sample of a curve; its local left/right axis is always horizontal.
struct SplinePoint {
  sky::Vector3 position;
  sky::Quaternion rotation;

  SplinePoint() = default;
  /// The look rotation of fwdDir with world up as the up hint.
  SplinePoint(const sky::Vector3& pos, const sky::Vector3& fwdDir);

  /// Segment segmentIndex of path at ratio (clamped to 0.001..0.999), by de Casteljau's construction.
  static SplinePoint GetSplinePointAt(const Path& path, int segmentIndex, float ratio);
  /// The point one unit above the sample along its local up.
  static sky::Vector3 GetNormal(const Path& path, int segmentIndex, float ratio);
  static sky::Vector3 GetNormal(const SplinePoint& sp);
  /// The point one unit ahead of the sample along its local forward.
  static sky::Vector3 GetTan(const Path& path, int segmentIndex, float ratio);
  static sky::Vector3 GetTan(const SplinePoint& sp);
  /// Left vertex, then right vertex, `distance` to each side of the sample.
  static std::array<sky::Vector3, 2> GetSideVerts(const Path& path, int segmentIndex, float ratio, float distance);
  static std::array<sky::Vector3, 2> GetSideVerts(const SplinePoint& sp, float distance);

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
