/*
 * Assembles runnable game hosts. Both factories follow the same order: register every type, build
 * the host, install the platform services, then limit the aspect. That last step has to follow the
 * installation, because it looks up the renderer among the host's services and silently does
 * nothing when there is none.
 */
#include "game/Game.h"

#include <mutex>

#include "lanes/LaneTypes.h"
#include "placement/PlacementTypes.h"
#include "level_play/LevelPlayTypes.h"
#include "progression/ProgressionTypes.h"
#include "screens/ScreensTypes.h"
#include "spline/SplineTypes.h"
#include "platform/render/Renderer.h"
#include "platform/render/RenderSurface.h"
#include "platform/services/DesktopHaptics.h"
#include "platform/setup/PlatformServices.h"

namespace skytoss {

using namespace sky;

namespace {

// The game is laid out for portrait phones; a wider screen plays it in a centred strip, the world beside it.
constexpr float kWidestAspect = 9.0f / 16.0f;

}  // namespace

void keepPortrait(sky::Host& host) {
  if (sky::Renderer* r = host.runtime().service<sky::Renderer>()) r->setWidestAspect(kWidestAspect);
}

void registerAllTypes() {
  static std::once_flag once;
  // Hosts may be made repeatedly in one process, even from several threads; call_once runs the
  // registration a single time, and concurrent callers wait until it has finished.
  std::call_once(once, [] {
    sky::registerPlatformTypes();
    // Game subsystems register here.
    registerLevelPlayTypes();
    registerProgressionTypes();
    registerScreensTypes();
    registerSplineTypes();
    registerLaneTypes();
    registerPlacementTypes();
  });
}

std::unique_ptr<sky::HeadlessHost> makeHeadlessGameHost(sky::HostOptions options, sky::RenderSurface* surface) {
  registerAllTypes();
  auto host = std::make_unique<sky::HeadlessHost>(std::move(options));
  // The surface is provided by reference before the services are installed, so it is already there
  // during their setup, and the input takes its screen size from it.
  if (surface) {
    host->runtime().provide<sky::RenderSurface>(*surface);
    host->input().setScreenSize(surface->drawableSize());
  }
  sky::installPlatformServices(*host);
  keepPortrait(*host);
  return host;
}

std::unique_ptr<sky::WindowHost> makeWindowGameHost(sky::HostOptions options, sky::WindowOptions window) {
  registerAllTypes();
  auto host = std::make_unique<sky::WindowHost>(std::move(options), std::move(window));
  sky::installPlatformServices(*host, std::make_unique<sky::DesktopHaptics>());
  keepPortrait(*host);
  return host;
}

}  // namespace skytoss
