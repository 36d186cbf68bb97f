// Unit quaternion rotations with the platform's Euler convention (z, then x, then y, about world axes).
#pragma once
#include "platform/math/Vector3.h"

namespace sky {

/// A rotation as a unit quaternion (x, y, z, w).
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  /// Rotation from Euler angles in degrees: z first, then x, then y, each about the world axes.
  static Quaternion euler(float xDeg, float yDeg, float zDeg);
  static Quaternion euler(const Vector3& deg) { return euler(deg.x, deg.y, deg.z); }
  /// Rotation of angleDeg about axis (a positive angle about +y turns +z towards +x).
  static Quaternion angleAxis(float angleDeg, const Vector3& axis);
  /// Rotation whose forward is `forward` and whose right is perpendicular to `up`; identity for a zero forward.
  static Quaternion lookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
  /// Shortest rotation turning direction `from` into `to`.
  static Quaternion fromToRotation(const Vector3& from, const Vector3& to);
  /// Four-component dot product.
  static float dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  /// Angle in degrees between two rotations: 0 when their dot exceeds 0.999999, else 2*acos(min(|dot|, 1)).
  static float angle(const Quaternion& a, const Quaternion& b);
  /// Normalised linear interpolation, the short way, fraction clamped.
  static Quaternion lerp(const Quaternion& a, const Quaternion& b, float t);
  /// Spherical interpolation, the short way, fraction clamped.
  static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
  /// a rotated towards b by at most maxDegrees.
  static Quaternion rotateTowards(const Quaternion& a, const Quaternion& b, float maxDegrees);
  /// The reverse rotation.
  static Quaternion inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

  /// Euler angles in degrees, each in [0, 360).
  Vector3 eulerAngles() const;
  /// This rotation scaled to unit length (identity when degenerate).
  Quaternion normalized() const;

  /// Composition: (a * b) applies b first, then a.
  Quaternion operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  /// The vector v rotated.
  Vector3 operator*(const Vector3& v) const;
  constexpr bool operator==(const Quaternion&) const = default;
};

}  // namespace sky
