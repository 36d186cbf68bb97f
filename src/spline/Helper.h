// Helper: small vector functions of the spline toolkit.
#pragma once
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "spline/SplinePoint.h"

namespace skytoss {

/// Class-wide vector functions; no state.
struct Helper {
  /// Appends a, b, c in that order.
  template <class T>
  static void Add3(std::vector<T>& list, const T& a, const T& b, const T& c) {
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);
  }
  /// vto - vfrom.
  static sky::Vector2 GetVectorFromTo(const sky::Vector2& vfrom, const sky::Vector2& vto) { return vto - vfrom; }
  /// vto - vfrom: the vector that leads from vfrom to vto.
  static sky::Vector3 VectorFromTo(const sky::Vector3& vfrom, const sky::Vector3& vto) { return vto - vfrom; }
  /// A point in the spline point's frame, in world space.
  static sky::Vector3 LocToGlobPos(const SplinePoint& spToTransform, const sky::Vector3& localVector);
  /// A direction in the spline point's frame, in world space (the position is ignored).
  static sky::Vector3 LocToGlobVector(const SplinePoint& spToTransform, const sky::Vector3& localVector);
  /// The offset sp2.position - sp1.position (a vector, not a length).
  static sky::Vector3 Distance(const SplinePoint& sp1, const SplinePoint& sp2);
};

}  // namespace skytoss
