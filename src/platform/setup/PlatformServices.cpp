#include "platform/setup/PlatformServices.h"

#include "platform/animation/AnimationPlayers.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/content/TypeRegistry.h"
#include "platform/host/Host.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "platform/services/WallClock.h"
#include "platform/store/DataDir.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenTypes.h"

namespace sky {

void installPlatformServices(Host& host) {
  // Each platform module that takes part in the frame is created here, in frame-system order.
  const std::string dataDir = resolveDataDir(host.options().dataDir);
  SettingsStore::install(host, dataDir);
  WallClock::install(host);
  Analytics::install(host, dataDir);
  Haptics::install(host, std::make_unique<RecordingHaptics>());
  Tweens::install(host);
  AnimationSystem::install(host);
  PhysicsWorld::install(host);  // before scenes load, so their bodies find the world
}

}  // namespace sky

namespace sky {

void registerPlatformTypes() {
  // Each platform module registers its types here.
  registerTweenTypes(types());
  registerAnimationTypes(types());
  registerPhysicsTypes(types());
}

}  // namespace sky
