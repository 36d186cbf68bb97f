// The game assembled: every type registered, and hosts set up with all platform services.
#pragma once
#include <memory>

#include "platform/host/Host.h"
#include "platform/window/WindowHost.h"

namespace sky {
class RenderSurface;
}

namespace skytoss {

/// Registers the platform's and every game subsystem's types with the type registry (once).
void registerAllTypes();

/// A headless host with every platform service installed and all types registered. With a `surface`
/// (kept alive by the caller, longer than the host) it draws through the GL renderer onto it.
std::unique_ptr<sky::HeadlessHost> makeHeadlessGameHost(sky::HostOptions options,
                                                        sky::RenderSurface* surface = nullptr);

/// Keeps the game in its portrait play area on a wider screen (a centred 9:16 strip, the level's sky
/// beside it), as every game host made here does; a host made elsewhere (the browser's) calls it once
/// its platform services are installed.
void keepPortrait(sky::Host& host);

/// A window host with every platform service installed and the desktop haptics backend.
std::unique_ptr<sky::WindowHost> makeWindowGameHost(sky::HostOptions options, sky::WindowOptions window);

}  // namespace skytoss
