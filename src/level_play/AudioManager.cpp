#include "level_play/AudioManager.h"

#include "platform/core/Runtime.h"

namespace sky {

void AudioManager::onCreated() {
  if (AudioManager* first = instance.tryGet(); first && first != this) {
    destroyNow(object());
    return;
  }
  instance = this;
  keepAcrossSceneLoads(object());
}

void AudioManager::onDestroyed() {
  if (instance == this) instance.reset();
}

void AudioManager::playMyClip(const std::shared_ptr<AudioClip>& clip) { fxSource->playOnce(clip); }

}  // namespace sky
