// 4x4 matrices for the renderer (column-major, as GL takes them); not part of the public API.
#pragma once
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

namespace sky::render {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rw = 0; rw < 4; ++rw) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rw, k) * o.at(k, c);
        r.at(rw, c) = s;
      }
    return r;
  }
  Vector3 transformPoint(const Vector3& p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  /// x, y, z and w of the projected point.
  void project(const Vector3& p, float out[4]) const {
    for (int r = 0; r < 4; ++r) out[r] = at(r, 0) * p.x + at(r, 1) * p.y + at(r, 2) * p.z + at(r, 3);
  }

  /// Translation, rotation, then scale (scale applied first to a point).
  static Mat4 trs(const Vector3& t, const Quaternion& q, const Vector3& s) {
    Mat4 r;
    Vector3 cols[3] = {q * Vector3::right() * s.x, q * Vector3::up() * s.y, q * Vector3::forward() * s.z};
    for (int c = 0; c < 3; ++c) {
      r.at(0, c) = cols[c].x;
      r.at(1, c) = cols[c].y;
      r.at(2, c) = cols[c].z;
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  /// World to view for an eye at `pos` turned by `q` (view space: x right, y up, z forward).
  static Mat4 view(const Vector3& pos, const Quaternion& q) {
    Mat4 r;
    Vector3 axes[3] = {q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()};
    for (int row = 0; row < 3; ++row) {
      r.at(row, 0) = axes[row].x;
      r.at(row, 1) = axes[row].y;
      r.at(row, 2) = axes[row].z;
      r.at(row, 3) = -Vector3::dot(axes[row], pos);
    }
    return r;
  }
  /// Perspective for a left-handed view space: z = near maps to -1, z = far to +1.
  static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ) {
    Mat4 r;
    float f = 1.0f / std::tan(fovYDeg * 0.5f * 3.14159265f / 180.0f);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
    r.at(2, 3) = -2.0f * farZ * nearZ / (farZ - nearZ);
    r.at(3, 2) = 1.0f;
    r.at(3, 3) = 0.0f;
    return r;
  }
  static Mat4 ortho(float left, float right, float bottom, float top) {
    Mat4 r;
    r.at(0, 0) = 2.0f / (right - left);
    r.at(1, 1) = 2.0f / (top - bottom);
    r.at(2, 2) = 1.0f;
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    return r;
  }
  /// Inverse transpose of the upper 3x3, as three columns of four floats (normals of scaled objects).
  void normalColumns(float out[12]) const {
    float a = at(0, 0), b = at(0, 1), c = at(0, 2);
    float d = at(1, 0), e = at(1, 1), f = at(1, 2);
    float g = at(2, 0), h = at(2, 1), i = at(2, 2);
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    float det = a * A + b * B + c * C;
    float inv = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
    // The cofactor matrix over det is the inverse transpose.
    float cols[12] = {A * inv, D * inv, G * inv, 0, B * inv, E * inv, H * inv, 0, C * inv, F * inv, I * inv, 0};
    for (int k = 0; k < 12; ++k) out[k] = cols[k];
  }
};

/// The object's local-to-world matrix, composed up the hierarchy.
inline Mat4 worldMatrix(const Transform& t) {
  Mat4 local = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
  return t.parent() ? worldMatrix(*t.parent()) * local : local;
}

}  // namespace sky::render
