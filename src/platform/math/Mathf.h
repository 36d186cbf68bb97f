// Scalar helpers shared by every module: clamping, interpolation, rounding, angles.
#pragma once
#include <cmath>
#include <algorithm>

namespace sky::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.401298e-45f;

/// Value limited to [lo, hi].
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
/// Integer value limited to [lo, hi].
inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
/// Value limited to [0, 1].
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
/// Linear interpolation with the fraction clamped to [0, 1].
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
/// Linear interpolation without clamping.
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// Fraction of v between a and b, clamped to [0, 1]; 0 when a == b.
inline float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }
/// t wrapped into [0, length).
inline float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }
/// t bouncing between 0 and length.
inline float pingPong(float t, float length) { t = repeat(t, length * 2.0f); return length - std::fabs(t - length); }
/// Largest integer not above v.
inline int floorToInt(float v) { return static_cast<int>(std::floor(v)); }
/// Smallest integer not below v.
inline int ceilToInt(float v) { return static_cast<int>(std::ceil(v)); }
/// Nearest integer, halves to even.
inline int roundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
/// Float floor.
inline float floor(float v) { return std::floor(v); }
/// Float ceiling.
inline float ceil(float v) { return std::ceil(v); }
/// 1 for zero and positive values, -1 for negative ones.
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
/// Whether two floats are equal within a relative tolerance.
inline bool approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
/// current moved towards target by at most maxDelta.
inline float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + sign(target - current) * maxDelta;
}
/// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float deltaAngle(float current, float target) {
  float d = repeat(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return d;
}
/// Interpolation between angles in degrees, the shortest way.
inline float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }
/// Hermite smoothing between from and to.
inline float smoothStep(float from, float to, float t) {
  t = clamp01(t);
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}

}  // namespace sky::Mathf
