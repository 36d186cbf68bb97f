// Three-component float vector in the platform's left-handed, y-up space.
#pragma once
#include <cmath>
#include <string>

namespace sky {

/// A 3D vector of floats: x right, y up, z forward.
struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vector3&) const = default;
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  /// Euclidean length.
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  /// Squared length.
  constexpr float lengthSquared() const { return x * x + y * y + z * z; }
  /// Unit vector, or zero at or below length 0.00001.
  Vector3 normalized() const { float l = length(); return l > 1e-5f ? *this / l : Vector3{}; }

  static constexpr float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static constexpr Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float distance(const Vector3& a, const Vector3& b) { return (a - b).length(); }
  /// Component-wise product.
  static constexpr Vector3 scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  /// Linear interpolation with the fraction clamped to [0, 1].
  static Vector3 lerp(const Vector3& a, const Vector3& b, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return a + (b - a) * t;
  }
  static constexpr Vector3 lerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
  /// a moved towards b by at most maxDelta.
  static Vector3 moveTowards(const Vector3& a, const Vector3& b, float maxDelta) {
    Vector3 d = b - a;
    float l = d.length();
    if (l <= maxDelta || l == 0.0f) return b;
    return a + d / l * maxDelta;
  }
  /// Unsigned angle between two directions in degrees.
  static float angle(const Vector3& a, const Vector3& b);
  /// v with its component along normal removed.
  static Vector3 projectOnPlane(const Vector3& v, const Vector3& normal);
  /// Projection of v onto dir.
  static Vector3 project(const Vector3& v, const Vector3& dir);
  /// Component-wise minimum and maximum.
  static Vector3 min(const Vector3& a, const Vector3& b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
  static Vector3 max(const Vector3& a, const Vector3& b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }

  /// "(x, y, z)" with two decimals, for logs.
  std::string toString() const;
};

inline constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

}  // namespace sky
