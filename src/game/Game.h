// The game assembled: every type registered, and hosts set up with all platform services.
#pragma once
#include <memory>

#include "platform/host/Host.h"

namespace skytoss {

/// Registers the platform's and every game subsystem's types with the type registry (once).
void registerAllTypes();

/// A headless host with every platform service installed and all types registered.
std::unique_ptr<sky::HeadlessHost> makeHeadlessGameHost(sky::HostOptions options);

}  // namespace skytoss
