// Registration of every progression component, record and asset type with the type registry.
#pragma once

namespace skytoss {

/// Registers the progression types; called once from the game's registration list.
void registerProgressionTypes();

}  // namespace skytoss
