// The arithmetic the placement tools share: jitter, places on a circle, grid cells and their limit.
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

/// The angle in degrees of place `i` of a circle split in steps of `step` degrees, each widened by
/// `variance`, the whole circle turned by half a step `halfSteps` times.
float circleAngle(float step, int halfSteps, float variance, int i);
/// The point `angle` degrees round from +z towards +x on a horizontal circle of `radius` about the origin.
sky::Vector3 pointOnCircle(float radius, float angle);

/// Whole cells per axis of a grid.
struct GridCells {
  int x = 0, y = 0, z = 0;
  bool empty() const { return x < 1 || y < 1 || z < 1; }
  size_t total() const { return static_cast<size_t>(x) * static_cast<size_t>(y) * static_cast<size_t>(z); }
};
/// The whole cells of float `counts` per axis (see wholeCount); ArgumentError naming `who` when a grid
/// that is not empty exceeds kMaxPlacementCells.
GridCells gridCells(const sky::Vector3& counts, const std::string& who);
/// `p` moved into the box from `min` spanning `size`, axis by axis.
sky::Vector3 clampIntoBox(sky::Vector3 p, const sky::Vector3& min, const sky::Vector3& size);

}  // namespace skytoss
