// Paths and comparisons shared by the spline tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "spline/Path.h"

namespace skytoss {

/// Reaches the private index arithmetic and helpers of Path.
struct PathTestAccess {
  static bool IsSideBController(int i) { return Path::IsSideBController(i); }
  static int IndexOfSideBCtrlrOfPoint(int i) { return Path::IndexOfSideBCtrlrOfPoint(i); }
  static int IndexOfPointOfCtrlr(int i) { return Path::IndexOfPointOfCtrlr(i); }
  static bool IsFirstSegment(const Path& p) { return p.IsFirstSegment(); }
};

}  // namespace skytoss

namespace spline_test {

using skytoss::Path;
using sky::Vector3;
using sky::Quaternion;

// Moves the list into newly allocated storage, so two calls never share an array. arr({}) gives an
// array that is present but empty, which is not the same as null: expectArray reports null as
// absent.
inline Path::Array arr(std::vector<Vector3> v) { return std::make_shared<std::vector<Vector3>>(std::move(v)); }

/// (0,0,0) to (0,0,10), both controllers at (0,0,5).
inline Path straightPath() {
  // Each segment is a cubic with two controllers. With both at the midpoint, z(t) = 15t(1-t) +
  // 10t^3, so equal steps in t are not equal steps in z: the speed is 15 at the ends and 7.5 in
  // the middle.
  return Path(arr({{0, 0, 0}, {0, 0, 10}}), arr({{0, 0, 5}, {0, 0, 5}}), arr({{0, 0, 10}}), {});
}

/// The straight path, then a bend to (4,0,12).
inline Path turnPath() {
  // Controllers 2 and 3 shape the bend. (0,0,11) lies straight ahead of the joint, so the heading
  // is still +z there, and (2,0,12) to (4,0,12) makes it +x at the end.
  return Path(arr({{0, 0, 0}, {0, 0, 10}, {4, 0, 12}}), arr({{0, 0, 5}, {0, 0, 5}, {0, 0, 11}, {2, 0, 12}}),
              arr({{0, 0, 10}, {4, 0, 0}}), {});
}

inline ::testing::AssertionResult near(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  if (Vector3::distance(a, b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a.toString() << " is not within " << tol << " of " << b.toString()
                                       << " (" << a.x << ", " << a.y << ", " << a.z << ")";
}

inline ::testing::AssertionResult sameRotation(const Quaternion& a, const Quaternion& b, float tolDeg = 0.01f) {
  if (Quaternion::angle(a, b) <= tolDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << Quaternion::angle(a, b) << " degrees";
}

// A failed ASSERT returns from this helper alone, and the calling test goes on. The null and size
// checks must come before the loop, which dereferences actual and indexes it up to
// expected.size().
inline void expectArray(const Path::Array& actual, const std::vector<Vector3>& expected, const char* what) {
  ASSERT_TRUE(actual) << what << " is absent";
  ASSERT_EQ(actual->size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(near((*actual)[i], expected[i])) << what << "[" << i << "]";
}

}  // namespace spline_test
