// Creates the platform services a host runs with (physics, scenes, store, audio, ...).
#pragma once
#include <memory>

#include "platform/services/Haptics.h"

namespace sky {

class Host;

/// Installs every platform service into a new host, `haptics` as its haptics backend (by default the
/// recording one); each module adds its own line here.
void installPlatformServices(Host& host, std::unique_ptr<Haptics> haptics = nullptr);
/// Registers the component and record types of every platform module with the type registry.
void registerPlatformTypes();

}  // namespace sky
