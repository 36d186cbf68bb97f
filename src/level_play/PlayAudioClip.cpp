#include "level_play/PlayAudioClip.h"

#include "level_play/AudioManager.h"

namespace sky {

void PlayAudioClip::onEnabled() { startSequence(delayedPlay()); }

Sequence PlayAudioClip::delayedPlay() {
  co_await wait(delay);
  playTheClip();
}

void PlayAudioClip::playTheClip() {
  if (audioClip) AudioManager::instance->playMyClip(audioClip);
}

}  // namespace sky
