// AudioManager: the one effects source that survives scene loads; later copies remove themselves.
#pragma once
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace sky {

/// The shared effects source (persistent singleton).
class AudioManager : public Component {
  SKY_COMPONENT(AudioManager)

 public:
  static inline Ref<AudioManager> instance;

  Ref<AudioSource> fxSource;

  /// Plays `clip` once on fxSource, over whatever already plays there.
  void playMyClip(const std::shared_ptr<AudioClip>& clip);

  void onCreated() override;
  void onDestroyed() override;
};

}  // namespace sky
