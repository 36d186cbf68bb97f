// Registration of the level-play components with the type registry.
#pragma once
#include "platform/content/TypeRegistry.h"

namespace skytoss {

/// Registers every level-play component with its authored fields and its callable methods.
void registerLevelPlayTypes(sky::TypeRegistry& r = sky::types());

}  // namespace skytoss
