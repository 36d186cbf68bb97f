/*
 * Generates vertices and triangle indices for simple solids and flat shapes. Each function fills a
 * Builder and returns its mesh; curved and flat surfaces go through grid(), which samples a
 * function of (u, v), while round caps go through disc(). All faces end in triangle(), which takes
 * the winding from the vertex normals, so a shape only has to supply correct outward normals.
 * Surfaces that meet at a hard edge have separate vertices, because each vertex holds one normal.
 */
#include "platform/render/MeshBuilders.h"

#include <cmath>
#include <utility>

namespace sky::meshes {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
  std::shared_ptr<MeshData> mesh = std::make_shared<MeshData>();
  uint32_t vertex(Vector3 p, Vector3 n, Vector2 uv) {
    mesh->positions.push_back(p);
    mesh->normals.push_back(n);
    mesh->uvs.push_back(uv);
    return static_cast<uint32_t>(mesh->positions.size() - 1);
  }
  // Winds the triangle clockwise seen from outside, whatever order the caller gave.
  void triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& P = mesh->positions;
    const auto& N = mesh->normals;
    Vector3 face = Vector3::cross(P[b] - P[a], P[c] - P[a]);
    // With upward normals, the corners (0,0,0), (1,0,0), (0,0,1) give a cross product of (0,-1,0);
    // the dot product is negative, so b and c change places.
    if (Vector3::dot(face, N[a] + N[b] + N[c]) < 0) std::swap(b, c);
    mesh->indices.insert(mesh->indices.end(), {a, b, c});
  }
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }
  // Rows of (columns + 1) vertices from a function of (u, v) in 0..1.
  template <class F>
  void grid(int columns, int rows, F&& at) {
    // Indices count from the vertices already present, so a grid can be added to a mesh that has
    // other parts.
    uint32_t base = static_cast<uint32_t>(mesh->positions.size());
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= columns; ++c) {
        // The last column repeats the first one's position on a closed shape but has u = 1, so the
        // texture does not run backwards across the seam.
        float u = static_cast<float>(c) / columns, v = static_cast<float>(r) / rows;
        auto [p, n] = at(u, v);
        vertex(p, n, {u, v});
      }
    auto idx = [&](int c, int r) { return base + static_cast<uint32_t>(r * (columns + 1) + c); };
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        // Skip triangles that collapse at a pole.
        uint32_t a = idx(c, r), b = idx(c + 1, r), cc = idx(c + 1, r + 1), d = idx(c, r + 1);
        const auto& P = mesh->positions;
        // On a sphere's lowest row a and b coincide and this triangle goes; on the highest, cc and
        // d coincide and the next one goes. The tolerance is needed because the cosine at a pole
        // is not exactly 0 in floats.
        if (Vector3::cross(P[b] - P[a], P[cc] - P[a]).lengthSquared() > 1e-12f) triangle(a, b, cc);
        if (Vector3::cross(P[cc] - P[a], P[d] - P[a]).lengthSquared() > 1e-12f) triangle(a, cc, d);
      }
  }
  void disc(float radius, float y, int segments, bool up) {
    Vector3 n = up ? Vector3::up() : Vector3::down();
    uint32_t centre = vertex({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(mesh->positions.size());
    // The rim's first point is repeated at the end, so first + s + 1 exists for the last segment
    // too.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * kPi * s / segments;
      vertex({std::sin(a) * radius, y, std::cos(a) * radius}, n, {0.5f + std::sin(a) * 0.5f, 0.5f + std::cos(a) * 0.5f});
    }
    for (int s = 0; s < segments; ++s) triangle(centre, first + s, first + s + 1);
  }
};

}  // namespace

std::shared_ptr<MeshData> box(Vector3 size) {
  Builder b;
  b.mesh->name = "box";
  Vector3 h = size * 0.5f;
  const Vector3 normals[6] = {Vector3::right(), Vector3::left(), Vector3::up(), Vector3::down(), Vector3::forward(), Vector3::back()};
  for (const Vector3& n : normals) {
    // Two axes across the face.
    Vector3 u = std::fabs(n.y) > 0.5f ? Vector3::right() : Vector3::up();
    // u is never parallel to n, so v is a proper second axis. For size (2,4,6) and the right face,
    // c = (1,0,0), du = (0,2,0), dv = (0,0,3), and the first corner is (1,-2,-3).
    Vector3 v = Vector3::cross(n, u);
    Vector3 c = Vector3::scale(n, h);
    Vector3 du = Vector3::scale(u, h), dv = Vector3::scale(v, h);
    uint32_t a = b.vertex(c - du - dv, n, {0, 0});
    uint32_t bb = b.vertex(c + du - dv, n, {1, 0});
    uint32_t cc = b.vertex(c + du + dv, n, {1, 1});
    uint32_t d = b.vertex(c - du + dv, n, {0, 1});
    b.quad(a, bb, cc, d);
  }
  return b.mesh;
}

std::shared_ptr<MeshData> sphere(float radius, int segments, int rings) {
  Builder b;
  b.mesh->name = "sphere";
  b.grid(segments, rings, [&](float u, float v) {
    float lat = (v - 0.5f) * kPi, lon = u * 2 * kPi;
    Vector3 n{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
    return std::pair{n * radius, n};
  });
  return b.mesh;
}

std::shared_ptr<MeshData> capsule(float radius, float height, int segments, int ringsPerCap) {
  Builder b;
  b.mesh->name = "capsule";
  // A height below twice the radius leaves no straight side, and the shape becomes a sphere.
  float half = std::fmax(height * 0.5f - radius, 0.0f);
  // Latitude runs through the lower cap, the straight side, then the upper cap.
  int rows = ringsPerCap * 2 + 1;
  b.grid(segments, rows, [&](float u, float v) {
    // Rounding recovers the row number, which truncation could make one too small. With 8 rings
    // per cap there are 17 rows of cells: rows 0 to 8 climb from -90 degrees to the equator, 9 to
    // 17 from the equator to 90. Rows 8 and 9 share latitude 0 but differ in offset, which forms
    // the straight side.
    int r = static_cast<int>(std::lround(v * rows));
    float lat;
    float offset;
    if (r <= ringsPerCap) {
      lat = -kPi / 2 + (kPi / 2) * r / ringsPerCap;
      offset = -half;
    } else {
      lat = (kPi / 2) * (r - ringsPerCap - 1) / ringsPerCap;
      offset = half;
    }
    float lon = u * 2 * kPi;
    Vector3 n{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
    return std::pair{n * radius + Vector3(0, offset, 0), n};
  });
  return b.mesh;
}

std::shared_ptr<MeshData> cylinder(float radius, float height, int segments) {
  Builder b;
  b.mesh->name = "cylinder";
  float h = height * 0.5f;
  b.grid(segments, 1, [&](float u, float v) {
    float a = u * 2 * kPi;
    Vector3 n{std::sin(a), 0, std::cos(a)};
    return std::pair{Vector3(n.x * radius, -h + v * height, n.z * radius), n};
  });
  b.disc(radius, h, segments, true);
  b.disc(radius, -h, segments, false);
  return b.mesh;
}

std::shared_ptr<MeshData> cone(float radius, float height, int segments) {
  Builder b;
  b.mesh->name = "cone";
  float h = height * 0.5f;
  // The side falls by height while going out by radius, so its normal rises by radius / height per
  // unit outward: 0.5 for radius 0.5 and height 1. The height must not be 0.
  float slope = radius / height;
  for (int s = 0; s < segments; ++s) {
    float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments, am = (a0 + a1) * 0.5f;
    auto normal = [&](float a) { return Vector3(std::sin(a), slope, std::cos(a)).normalized(); };
    // Each segment has its own tip vertex with the normal of its middle angle, as no single normal
    // suits the whole tip.
    uint32_t tip = b.vertex({0, h, 0}, normal(am), {0.5f, 1});
    uint32_t p0 = b.vertex({std::sin(a0) * radius, -h, std::cos(a0) * radius}, normal(a0), {float(s) / segments, 0});
    uint32_t p1 = b.vertex({std::sin(a1) * radius, -h, std::cos(a1) * radius}, normal(a1), {float(s + 1) / segments, 0});
    b.triangle(tip, p0, p1);
  }
  b.disc(radius, -h, segments, false);
  return b.mesh;
}

std::shared_ptr<MeshData> plane(float size, int cells) {
  Builder b;
  b.mesh->name = "plane";
  // Neighbouring cells share vertices: 10 cells per side give 11 x 11 = 121.
  b.grid(cells, cells, [&](float u, float v) {
    return std::pair{Vector3((u - 0.5f) * size, 0, (v - 0.5f) * size), Vector3::up()};
  });
  return b.mesh;
}

std::shared_ptr<MeshData> quad(float width, float height) {
  Builder b;
  b.mesh->name = "quad";
  b.grid(1, 1, [&](float u, float v) {
    return std::pair{Vector3((u - 0.5f) * width, (v - 0.5f) * height, 0), Vector3::back()};
  });
  return b.mesh;
}

}  // namespace sky::meshes
