// Small numeric helpers of the placement tools: jitter and safe cell counts.
#pragma once
#include <string>

#include "platform/math/Vector3.h"

namespace skytoss {

/// The most cells a single layout may hold; a larger grid is an authoring slip that would exhaust memory.
inline constexpr double kMaxPlacementCells = 1'000'000.0;

/// A random offset within [-limit, limit] per axis, drawn x, then y, then z.
sky::Vector3 jitter(const sky::Vector3& limit);
/// A float cell count with the fraction dropped; not-a-number and values below 1 give 0.
int wholeCount(float v);
/// Raises ArgumentError naming `who` when cx x cy x cz exceeds kMaxPlacementCells.
void checkCellLimit(double cx, double cy, double cz, const std::string& who);

}  // namespace skytoss
