/*
 * Builds rotations from angles, axes and directions, blends between them, and turns them back into
 * Euler angles. Results are either normalized or made from half-angle sines and cosines, because
 * rotating a vector and eulerAngles() both rely on unit length. Zero directions and axes fall back
 * to identity. lookRotation() hands a parallel up and forward to fromToRotation(), and
 * rotateTowards() turns the result of angle() into a fraction for slerp().
 */
#include "platform/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace sky {
namespace {

// Needs orthonormal columns. Each branch solves first for a component that can't be small, which
// keeps the divisor s at about 2 or more. s is four times that component: a half turn about y has
// the diagonal -1, 1, -1, so the third branch gets s = 4 and y = 1.
Quaternion fromMatrix(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                      float m22) {
  Quaternion q;
  float trace = m00 + m11 + m22;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

float wrap360(float deg) {
  // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Values a hair below 360 round to 360 in float; report them as 0.
  if (r >= 360.0f - 1e-4f) r = 0.0f;
  return r;
}

}  // namespace

Quaternion Quaternion::euler(float xDeg, float yDeg, float zDeg) {
  // Expanded product qy * qx * qz of the three half-angle rotations.
  const float h = Mathf::Deg2Rad * 0.5f;
  float sx = std::sin(xDeg * h), cx = std::cos(xDeg * h);
  float sy = std::sin(yDeg * h), cy = std::cos(yDeg * h);
  float sz = std::sin(zDeg * h), cz = std::cos(zDeg * h);
  return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
          cy * cx * cz + sy * sx * sz};
}

Quaternion Quaternion::angleAxis(float angleDeg, const Vector3& axis) {
  Vector3 n = axis.normalized();
  if (n.lengthSquared() == 0.0f) return identity();
  float half = angleDeg * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::lookRotation(const Vector3& forward, const Vector3& up) {
  Vector3 f = forward.normalized();
  if (f.lengthSquared() == 0.0f) return identity();
  Vector3 r = Vector3::cross(up, f);
  // With up along forward the cross product vanishes and gives no right axis, so the roll is
  // whatever the shortest turn from +z leaves.
  if (r.lengthSquared() < 1e-12f) return fromToRotation(Vector3::forward(), f);
  r = r.normalized();
  Vector3 u = Vector3::cross(f, r);
  // Columns are right, up, forward.
  return fromMatrix(r.x, u.x, f.x, r.y, u.y, f.y, r.z, u.z, f.z);
}

Quaternion Quaternion::fromToRotation(const Vector3& from, const Vector3& to) {
  Vector3 a = from.normalized(), b = to.normalized();
  if (a.lengthSquared() == 0.0f || b.lengthSquared() == 0.0f) return identity();
  float d = Vector3::dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity();
  // For opposite directions the cross product and 1 + d both vanish, so a perpendicular axis is
  // picked for the half turn; up replaces right when a lies along x.
  if (d <= -1.0f + 1e-6f) {
    Vector3 axis = Vector3::cross(Vector3::right(), a);
    if (axis.lengthSquared() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::cross(a, b);
  // (sin, 1 + cos) of an angle is parallel to (sin, cos) of its half: right to up gives (0, 0, 1,
  // 1), which normalizes to 90 degrees about z.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

float Quaternion::angle(const Quaternion& a, const Quaternion& b) {
  float d = dot(a, b);
  if (d > 0.999999f) return 0.0f;
  return 2.0f * std::acos(std::min(std::fabs(d), 1.0f)) * Mathf::Rad2Deg;
}

Quaternion Quaternion::lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::clamp01(t);
  // q and -q are the same rotation, so b is negated on a negative dot to avoid the long way round.
  float s = dot(a, b) < 0 ? -1.0f : 1.0f;
  Quaternion r{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
               a.w + (s * b.w - a.w) * t};
  return r.normalized();
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::clamp01(t);
  float d = dot(a, b);
  Quaternion bb = b;
  if (d < 0) { d = -d; bb = {-b.x, -b.y, -b.z, -b.w}; }
  // The sine of theta nears zero here and the divisions below would lose precision; over so small
  // an arc lerp is nearly identical.
  if (d > 0.9995f) return lerp(a, bb, t);
  float theta = std::acos(std::min(d, 1.0f));
  float sa = std::sin((1 - t) * theta) / std::sin(theta);
  float sb = std::sin(t * theta) / std::sin(theta);
  return Quaternion{a.x * sa + bb.x * sb, a.y * sa + bb.y * sb, a.z * sa + bb.z * sb, a.w * sa + bb.w * sb}.normalized();
}

Quaternion Quaternion::rotateTowards(const Quaternion& a, const Quaternion& b, float maxDegrees) {
  float total = angle(a, b);
  // Keeps the division below from a zero total; 30 of 90 degrees gives slerp a fraction of 1/3.
  if (total == 0.0f) return b;
  return slerp(a, b, std::min(1.0f, maxDegrees / total));
}

Quaternion Quaternion::normalized() const {
  float sq = x * x + y * y + z * z + w * w;
  if (std::fabs(sq - 1.0f) < 1e-6f) return *this;
  float l = std::sqrt(sq);
  if (l < 1e-12f) return identity();
  return {x / l, y / l, z / l, w / l};
}

Vector3 Quaternion::operator*(const Vector3& v) const {
  // v' = v + 2w(q x v) + 2 q x (q x v)
  Vector3 q{x, y, z};
  Vector3 t = Vector3::cross(q, v) * 2.0f;
  return v + t * w + Vector3::cross(q, t);
}

Vector3 Quaternion::eulerAngles() const {
  // Matrix of the rotation, rows of Ry * Rx * Rz.
  float m01 = 2 * (x * y - w * z), m02 = 2 * (x * z + w * y);
  float m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z), m12 = 2 * (y * z - w * x);
  float m20 = 2 * (x * z - w * y), m22 = 1 - 2 * (x * x + y * y), m00 = 1 - 2 * (y * y + z * z);
  // m12 is minus the sine of x, and rounding can carry it past 1, where asin gives NaN.
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float ax = std::asin(sx);
  float ay, az;
  if (std::fabs(sx) < 0.99999f) {
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  } else {
    // Gimbal lock: z folds into y.
    az = 0.0f;
    ay = std::atan2(-m20, m00);
  }
  (void)m01;
  return {wrap360(ax * Mathf::Rad2Deg), wrap360(ay * Mathf::Rad2Deg), wrap360(az * Mathf::Rad2Deg)};
}

}  // namespace sky
