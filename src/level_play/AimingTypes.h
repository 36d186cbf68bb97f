// Registration of the aiming rig, the distance records and the small display utilities.
#pragma once
#include "platform/content/TypeRegistry.h"

namespace skytoss {

/// Registers GrenadeThrower, Grenade, GameControllerExample, the distance pair and the display utilities.
void registerAimingTypes(sky::TypeRegistry& r = sky::types());

}  // namespace skytoss
