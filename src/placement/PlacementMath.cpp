/*
 * Draws random offsets and turns fractional cell counts into whole ones under a size limit.
 * wholeCount cuts a huge count to just past the limit, so a later checkCellLimit still fails on it
 * when the other axes are at least 1.
 */
#include "placement/PlacementMath.h"

#include <cmath>

#include "platform/core/Errors.h"
#include "platform/core/Random.h"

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
  // Drops the fraction: 3.9 gives 3, while 2,000,000 was already cut to 1,000,001 above.
  return static_cast<int>(v);
}

void checkCellLimit(double cx, double cy, double cz, const std::string& who) {
  // Multiplying as doubles keeps three large counts from overflowing an int; exactly 1,000,000
  // cells passes.
  if (cx * cy * cz > kMaxPlacementCells)
    throw sky::ArgumentError(who + ": a layout of " + std::to_string(static_cast<long long>(cx)) + " x " +
                             std::to_string(static_cast<long long>(cy)) + " x " +
                             std::to_string(static_cast<long long>(cz)) + " cells is larger than the limit of " +
                             std::to_string(static_cast<long long>(kMaxPlacementCells)) + ".");
}

}  // namespace skytoss
