// Registration of every screens component with the type registry.
#pragma once

namespace skytoss {

/// Registers the screens types; called once from the game's registration list.
void registerScreensTypes();

}  // namespace skytoss
