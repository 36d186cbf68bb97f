// Registration of the lane controls with the type registry.
#pragma once

#include "platform/content/TypeRegistry.h"

namespace skytoss {

/// Registers InputTracker and SideMover (and SwerveInputSystem, which has no stored fields).
void registerLaneTypes(sky::TypeRegistry& r = sky::types());

}  // namespace skytoss
