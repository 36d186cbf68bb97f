#include "game/Game.h"

#include <mutex>

#include "level_play/AimingTypes.h"
#include "lanes/LaneTypes.h"
#include "level_play/LevelPlayTypes.h"
#include "progression/ProgressionTypes.h"
#include "screens/ScreensTypes.h"
#include "spline/SplineTypes.h"
#include "platform/setup/PlatformServices.h"

namespace skytoss {

void registerAllTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    sky::registerPlatformTypes();
    // Game subsystems register here.
    registerLevelPlayTypes();
    registerAimingTypes();
    sky::registerProgressionTypes();
    sky::registerScreensTypes();
    registerSplineTypes();
    registerLaneTypes();
  });
}

std::unique_ptr<sky::HeadlessHost> makeHeadlessGameHost(sky::HostOptions options) {
  registerAllTypes();
  auto host = std::make_unique<sky::HeadlessHost>(std::move(options));
  sky::installPlatformServices(*host);
  return host;
}

}  // namespace skytoss
