// Creates the platform services a host runs with (physics, scenes, store, audio, ...).
#pragma once

namespace sky {

class Host;

/// Installs every platform service into a new host; each module adds its own line here.
void installPlatformServices(Host& host);
/// Registers the component and record types of every platform module with the type registry.
void registerPlatformTypes();

}  // namespace sky
