/*
 * Computes angles, projections and log text for vectors, answering zero where a near-zero length
 * would spoil a division.
 */
#include "platform/math/Vector3.h"

#include <algorithm>
#include <cstdio>

#include "platform/math/Mathf.h"

namespace sky {

float Vector3::angle(const Vector3& a, const Vector3& b) {
  float denom = std::sqrt(a.lengthSquared() * b.lengthSquared());
  if (denom < 1e-15f) return 0.0f;
  // Rounding can push the cosine just past 1, where acos gives NaN.
  float d = std::clamp(dot(a, b) / denom, -1.0f, 1.0f);
  return std::acos(d) * Mathf::Rad2Deg;
}

Vector3 Vector3::projectOnPlane(const Vector3& v, const Vector3& normal) { return v - project(v, normal); }

Vector3 Vector3::project(const Vector3& v, const Vector3& dir) {
  float sq = dir.lengthSquared();
  if (sq < 1e-15f) return {};
  // Dividing by the squared length lets dir have any usable length: (3, 4, 0) onto (2, 0, 0)
  // scales dir by 6 / 4, giving (3, 0, 0).
  return dir * (dot(v, dir) / sq);
}

std::string Vector3::toString() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", x, y, z);
  return buf;
}

}  // namespace sky
