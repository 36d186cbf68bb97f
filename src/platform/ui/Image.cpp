#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/UiSystem.h"

namespace sky {

void Image::setFillAmount(float f) { fillAmount_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

namespace {

// A point of the widget's rectangle at fractions (u, v), in canvas pixels.
struct Frame {
  Vector2 c0, du, dv;
  Vector2 at(float u, float v) const { return c0 + du * u + dv * v; }
};

float cross(Vector2 a, Vector2 b, Vector2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Where a ray from the centre of the unit square at angle `deg` leaves it.
Vector2 squareEdge(float deg) {
  float r = deg * 3.14159265358979f / 180.0f;
  float dx = std::cos(r), dy = std::sin(r);
  float m = std::max(std::fabs(dx), std::fabs(dy));
  return {0.5f + 0.5f * dx / m, 0.5f + 0.5f * dy / m};
}

}  // namespace

void Image::paint(UiPainter& p) {
  const bool filling = fill != ImageFill::None;
  const float a = fillAmount();  // loaded content may hold any number
  if (filling && a <= 0) return;
  std::array<Vector2, 4> w = worldCorners(transform());
  Frame f{p.toCanvas(w[0]), p.toCanvas(w[1]) - p.toCanvas(w[0]), p.toCanvas(w[3]) - p.toCanvas(w[0])};
  OverlayTextureId tex = texture ? p.texture(texture) : 0;
  Color c = drawColor();

  auto part = [&](float u0, float v0, float u1, float v1) {
    OverlayQuad q;
    q.corners[0] = f.at(u0, v0);
    q.corners[1] = f.at(u1, v0);
    q.corners[2] = f.at(u1, v1);
    q.corners[3] = f.at(u0, v1);
    q.uvs[0] = {u0, v0};
    q.uvs[1] = {u1, v0};
    q.uvs[2] = {u1, v1};
    q.uvs[3] = {u0, v1};
    q.color = c;
    q.texture = tex;
    p.overlay().submit(q);
  };

  if (!filling && texture && sliceBorder > 0 && sliceSize > 0) {
    // Nine parts: the border keeps its depth in canvas pixels, at most half the widget each way.
    const float width = std::sqrt(f.du.x * f.du.x + f.du.y * f.du.y), height = std::sqrt(f.dv.x * f.dv.x + f.dv.y * f.dv.y);
    if (width <= 0 || height <= 0) return;
    const float depth = std::min({sliceSize, width * 0.5f, height * 0.5f});
    const float bu = depth / width, bv = depth / height;  // border as a fraction of the widget
    const float tu = std::min(0.5f, sliceBorder / static_cast<float>(texture->width()));
    const float tv = std::min(0.5f, sliceBorder / static_cast<float>(texture->height()));
    const float us[4] = {0, bu, 1 - bu, 1}, vs[4] = {0, bv, 1 - bv, 1};
    const float tus[4] = {0, tu, 1 - tu, 1}, tvs[4] = {0, tv, 1 - tv, 1};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (us[i + 1] <= us[i] || vs[j + 1] <= vs[j]) continue;
        OverlayQuad q;
        q.corners[0] = f.at(us[i], vs[j]);
        q.corners[1] = f.at(us[i + 1], vs[j]);
        q.corners[2] = f.at(us[i + 1], vs[j + 1]);
        q.corners[3] = f.at(us[i], vs[j + 1]);
        q.uvs[0] = {tus[i], tvs[j]};
        q.uvs[1] = {tus[i + 1], tvs[j]};
        q.uvs[2] = {tus[i + 1], tvs[j + 1]};
        q.uvs[3] = {tus[i], tvs[j + 1]};
        q.color = c;
        q.texture = tex;
        p.overlay().submit(q);
      }
    return;
  }
  if (!filling || (a >= 1 && fill != ImageFill::Radial)) return part(0, 0, 1, 1);
  if (fill == ImageFill::Horizontal) return fillOrigin == 1 ? part(1 - a, 0, 1, 1) : part(0, 0, a, 1);
  if (fill == ImageFill::Vertical) return fillOrigin == 1 ? part(0, 1 - a, 1, 1) : part(0, 0, 1, a);

  // Radial: a fan of triangles from the centre, split where the sweep passes a corner so each one
  // lies against a single edge and covers exactly its wedge.
  static constexpr float starts[4] = {-90, 180, 90, 0};  // bottom, left, top, right
  const float start = starts[std::clamp(fillOrigin, 0, 3)];
  const float dir = fillClockwise ? -1.0f : 1.0f;
  const float sweep = 360.0f * a;
  std::vector<float> cuts{0};
  for (int k = -8; k <= 8; ++k) {
    float corner = 45.0f + 90.0f * static_cast<float>(k);  // corner angle, absolute
    float along = (corner - start) * dir;                   // how far into the sweep it lies
    if (along > 0 && along < sweep) cuts.push_back(along);
  }
  cuts.push_back(sweep);
  std::sort(cuts.begin(), cuts.end());
  const Vector2 centreUv{0.5f, 0.5f};
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    if (cuts[i + 1] - cuts[i] < 1e-4f) continue;
    Vector2 uv0 = squareEdge(start + dir * cuts[i]);
    Vector2 uv1 = squareEdge(start + dir * cuts[i + 1]);
    Vector2 pc = f.at(centreUv.x, centreUv.y), p0 = f.at(uv0.x, uv0.y), p1 = f.at(uv1.x, uv1.y);
    if (cross(pc, p0, p1) < 0) {
      std::swap(p0, p1);
      std::swap(uv0, uv1);
    }
    OverlayQuad q;
    q.corners[0] = pc;
    q.corners[1] = p0;
    q.corners[2] = p1;
    q.corners[3] = p1;
    q.uvs[0] = centreUv;
    q.uvs[1] = uv0;
    q.uvs[2] = uv1;
    q.uvs[3] = uv1;
    q.color = c;
    q.texture = tex;
    p.overlay().submit(q);
  }
}

}  // namespace sky
