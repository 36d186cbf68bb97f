// Registration of the placement tools' components with the type registry.
#pragma once

#include "platform/content/TypeRegistry.h"

namespace skytoss {

/// Registers GridPositioner, CirclePositioner, OrvLine (with its waypoint list record), OrvGrid and OrvCircle.
void registerPlacementTypes(sky::TypeRegistry& r = sky::types());

}  // namespace skytoss
