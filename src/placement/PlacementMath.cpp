/*
 * Holds the arithmetic behind the placement tools: random offsets, angles and points on a circle,
 * and bounded cell counts. gridCells passes each authored float through wholeCount and then checks
 * the product, so callers get whole numbers they can loop over and reserve for.
 */
#include "placement/PlacementMath.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Errors.h"
#include "platform/core/Random.h"
#include "platform/math/Mathf.h"

namespace skytoss {

sky::Vector3 jitter(const sky::Vector3& v) {
  const float x = sky::Random::range(-v.x, v.x);
  const float y = sky::Random::range(-v.y, v.y);
  const float z = sky::Random::range(-v.z, v.z);
  return {x, y, z};
}

int wholeCount(float v) {
  if (!(v >= 1.0f)) return 0;  // also catches NaN
  // Above the cell limit the caller rejects the layout; clamp first so the conversion stays defined.
  if (v > static_cast<float>(kMaxPlacementCells) + 1.0f) return static_cast<int>(kMaxPlacementCells) + 1;
  return static_cast<int>(v);
}

void checkCellLimit(double cx, double cy, double cz, const std::string& who) {
  // The product is taken in double because three clamped counts can reach about 1e18, far beyond
  // int.
  if (cx * cy * cz > kMaxPlacementCells)
    throw sky::ArgumentError(who + ": a layout of " + std::to_string(static_cast<long long>(cx)) + " x " +
                             std::to_string(static_cast<long long>(cy)) + " x " +
                             std::to_string(static_cast<long long>(cz)) + " cells is larger than the limit of " +
                             std::to_string(static_cast<long long>(kMaxPlacementCells)) + ".");
}

float circleAngle(float step, int halfSteps, float variance, int i) {
  // With step 90, halfSteps 1 and no variance the places are at 45, 135, 225 and 315 degrees. The
  // variance is multiplied by i, so it adds up round the circle.
  const float base = step * 0.5f * static_cast<float>(halfSteps);
  return base + (step + variance) * static_cast<float>(i);
}

sky::Vector3 pointOnCircle(float radius, float angle) {
  const float rad = angle * sky::Mathf::Deg2Rad;
  return {radius * std::sin(rad), 0.0f, radius * std::cos(rad)};
}

GridCells gridCells(const sky::Vector3& counts, const std::string& who) {
  const GridCells cells{wholeCount(counts.x), wholeCount(counts.y), wholeCount(counts.z)};
  if (!cells.empty()) checkCellLimit(cells.x, cells.y, cells.z, who);
  return cells;
}

sky::Vector3 clampIntoBox(sky::Vector3 p, const sky::Vector3& min, const sky::Vector3& size) {
  // No axis of size may be negative, since std::clamp requires its lower bound not to exceed the
  // upper.
  for (int a = 0; a < 3; ++a) p[a] = std::clamp(p[a], min[a], min[a] + size[a]);
  return p;
}

}  // namespace skytoss
