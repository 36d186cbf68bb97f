// Two-component float vector: screen positions, drag deltas.
#pragma once
#include <cmath>

namespace sky {

/// A 2D vector of floats.
struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vector2&) const = default;

  /// Euclidean length.
  float length() const { return std::sqrt(x * x + y * y); }
  /// Unit vector, or zero at or below length 0.00001.
  Vector2 normalized() const { float l = length(); return l > 1e-5f ? *this / l : Vector2{}; }
  /// Distance between two points.
  static float distance(Vector2 a, Vector2 b) { return (a - b).length(); }
  /// Dot product.
  static float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
};

inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

}  // namespace sky
