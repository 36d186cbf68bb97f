/*
 * Keeps a single effects player alive across scene loads.
 */
#include "level_play/AudioManager.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"

namespace skytoss {

using namespace sky;

void AudioManager::onCreated() {
  // A later copy destroys its whole object and returns before it can replace instance, so
  // references to the first one stay valid.
  if (AudioManager* first = instance.tryGet(); first && first != this) {
    destroyNow(object());
    return;
  }
  instance = this;
  keepAcrossSceneLoads(object());
}

// fxSource has to be assigned before this is called.
void AudioManager::playMyClip(const std::shared_ptr<AudioClip>& clip) { fxSource->playOnce(clip); }

void AudioManager::registerType(TypeRegistry& r) {
  r.component<AudioManager>()
      .field("fxSource", &AudioManager::fxSource)
      .hint("The audio source that plays the game's one-shot sound effects.");
}

}  // namespace skytoss
