// PlayAudioClip: plays a clip through the shared effects source each time its object is activated.
#pragma once
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace sky {

/// Plays audioClip `delay` seconds after each activation; deactivating first cancels that play.
class PlayAudioClip : public Component {
  SKY_COMPONENT(PlayAudioClip)

 public:
  std::shared_ptr<AudioClip> audioClip;
  float delay = 0;

  /// Plays audioClip through AudioManager.instance, when one is set.
  void playTheClip();
  /// Waits `delay`, then plays.
  Sequence delayedPlay();

  void onEnabled() override;
};

}  // namespace sky
