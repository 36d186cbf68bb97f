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
#include "platform/services/Telemetry.h"
#include "platform/services/WallClock.h"
#include "platform/store/DataDir.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenTypes.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace sky {

void installPlatformServices(Host& host, std::unique_ptr<Haptics> haptics) {
  // Every platform service, in frame-system order: each module adds its one install line here.
  Runtime& rt = host.runtime();
  InputState& input = host.input();
  const std::string dataDir = resolveDataDir(host.options().dataDir);
  rt.install<SettingsStore>(dataDir);
  rt.install<WallClock>();
  // Telemetry reads the system clock, not the game's: a replay journals every reading of the game's
  // clock, and plays back without telemetry.
  rt.install<Telemetry>(dataDir, host.options().contentDir, nullptr, Telemetry::processConfig());
  rt.install<Analytics>(dataDir, rt.service<WallClock>());
  rt.errorObserver = [&rt](const std::string& where, const std::string& message) {
    auto plain = [](std::string text) {
      for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
      return text;
    };
    if (Telemetry* t = rt.service<Telemetry>())
      t->record("error", {{"component", plain(where.substr(0, 200))}, {"message", plain(message.substr(0, 400))}});
  };
  rt.install<Haptics>(haptics ? std::move(haptics) : std::make_unique<RecordingHaptics>());
  rt.install<Tweens>();
  rt.install<AnimationSystem>();
  rt.install<PhysicsWorld>();  // before scenes load, so their bodies find the world
  // A windowed host hands over its GL surface; headless hosts draw nothing.
  RenderSurface* surface = rt.service<RenderSurface>();
  rt.install<Renderer>(input, surface ? RenderBackendKind::Gl : RenderBackendKind::Null, surface);
  rt.install<UiSystem>(input, surface != nullptr);  // headless: layout and input answers, no drawing
  rt.install(AudioDevice::create(surface ? AudioBackend::Device : AudioBackend::Null));
  rt.install<SceneManager>(host.options().contentDir);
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
