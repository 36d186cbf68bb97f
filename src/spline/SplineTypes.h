// Registration of the spline subsystem's components and records with the type registry.
#pragma once

#include "platform/content/TypeRegistry.h"

namespace skytoss {

/// Registers SplinePoint, Path, MeshDataHolder, TraverseSpline, Collectible, GreensCounter,
/// WinLoseCondition, Murderer, RoadStrip and RunnerNotice.
void registerSplineTypes(sky::TypeRegistry& r = sky::types());

}  // namespace skytoss
