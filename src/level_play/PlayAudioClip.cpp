/*
 * Starts a sequence on each enable that waits out the delay and then plays the clip through the
 * shared audio manager.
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
  // The clip is tested first, so a component without one never touches AudioManager's instance.
  if (audioClip) AudioManager::instance->playMyClip(audioClip);
}

void PlayAudioClip::registerType(TypeRegistry& r) {
  r.component<PlayAudioClip>()
      .field("audioClip", &PlayAudioClip::audioClip)
      .hint("The clip played when the object becomes active; empty plays nothing.")
      .field("delay", &PlayAudioClip::delay)
      .hint("Seconds between the object becoming active and the clip playing.")
      .method("playTheClip", &PlayAudioClip::playTheClip);
}

}  // namespace skytoss
