// PlayAudioClip: plays a clip through the shared effects source each time its object is activated.
#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Plays audioClip `delay` seconds after each activation; deactivating first cancels that play.
class PlayAudioClip : public sky::Component {
  SKY_COMPONENT(PlayAudioClip)

 public:
  std::shared_ptr<sky::AudioClip> audioClip;
  float delay = 0;

  /// Plays audioClip through AudioManager.instance, when one is set.
  void playTheClip();
  /// Waits `delay`, then plays.
  sky::Sequence delayedPlay();

  void onEnabled() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
