/*
 * Publishes the audio component's fields and callable methods to the type registry under the names
 * content uses, and installs the loader through which the asset store turns WAV files into clips.
 */
#include "platform/audio/AudioSource.h"
#include "platform/content/AssetStore.h"
#include "platform/content/TypeRegistry.h"

namespace sky {

void registerAudioTypes(TypeRegistry& r) {
  r.component<AudioSource>()
      .field("clip", &AudioSource::clip)
      .hint("The clip played.")
      .field("volume", &AudioSource::volume_)
      .range(0, 1)
      .hint("Loudness from 0 (silent) to 1 (full).")
      .field("pitch", &AudioSource::pitch_)
      .hint("Playback rate: 1 as recorded, 2 an octave up.")
      .field("loop", &AudioSource::loop)
      .hint("Play the clip over and over.")
      .field("playOnEnable", &AudioSource::playOnEnable)
      .hint("Start playing when the object becomes active.")
      .method("play", &AudioSource::play)
      .method("stop", &AudioSource::stop);
  // Loaders are shared by every store, so a repeated registration keeps the one already there.
  if (!AssetStore::hasLoader(".wav"))
    AssetStore::addLoader(".wav", [](const std::string& file) { return AudioClip::fromWavFile(file); });
}

}  // namespace sky
