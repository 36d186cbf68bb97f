// AudioManager: the one effects source that survives scene loads; later copies remove themselves.
#pragma once
#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The shared effects source (persistent singleton).
class AudioManager : public sky::Component {
  SKY_COMPONENT(AudioManager)

 public:
  static inline sky::Ref<AudioManager> instance;

  sky::Ref<sky::AudioSource> fxSource;

  /// Plays `clip` once on fxSource, over whatever already plays there.
  void playMyClip(const std::shared_ptr<sky::AudioClip>& clip);

  void onCreated() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
