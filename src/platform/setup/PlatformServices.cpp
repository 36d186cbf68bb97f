#include "platform/setup/PlatformServices.h"

#include "platform/content/TypeRegistry.h"
#include "platform/animation/AnimationPlayers.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSource.h"
#include "platform/host/Host.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Renderer.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Analytics.h"
#include "platform/services/Haptics.h"
#include "platform/services/WallClock.h"
#include "platform/store/DataDir.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenTypes.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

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
  // A windowed host hands over its GL surface; headless hosts draw nothing.
  RenderSurface* surface = host.runtime().service<RenderSurface>();
  Renderer::install(host, surface ? RenderBackendKind::Gl : RenderBackendKind::Null, surface);
  installUserInterface(host, surface != nullptr);  // headless: layout and input answers, no drawing
  installAudio(host, surface ? AudioBackend::Device : AudioBackend::Null);
  SceneManager::install(host, host.options().contentDir);
}

}  // namespace sky

namespace sky {

void registerPlatformTypes() {
  // Each platform module registers its types here.
  registerRenderTypes(types());
  registerTweenTypes(types());
  registerAnimationTypes(types());
  registerContentTypes(types());
  registerPhysicsTypes(types());
  registerUiTypes(types());
  registerAudioTypes(types());
}

}  // namespace sky
