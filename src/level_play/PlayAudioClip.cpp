/*
 * Each activation starts a sequence that waits out the delay and then hands the clip to the shared
 * AudioManager.
 */
#include "level_play/PlayAudioClip.h"

#include "level_play/AudioManager.h"
#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void PlayAudioClip::onEnabled() { startSequence(delayedPlay()); }

Sequence PlayAudioClip::delayedPlay() {
  co_await wait(delay);
  playTheClip();
}

void PlayAudioClip::playTheClip() {
  // An unset clip is skipped silently; with a clip set, the AudioManager instance must already
  // exist.
  if (audioClip) AudioManager::instance->playMyClip(audioClip);
}

void PlayAudioClip::registerType(TypeRegistry& r) {
  r.component<PlayAudioClip>()
      .field("audioClip", &PlayAudioClip::audioClip)
      .field("delay", &PlayAudioClip::delay)
      .method("playTheClip", &PlayAudioClip::playTheClip);
}

}  // namespace skytoss
