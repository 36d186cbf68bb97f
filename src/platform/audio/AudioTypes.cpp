/*
 * Describes AudioSource to a type registry, so its fields and methods can be reached by name, and
 * supplies the loader for .wav files.
 */
#include "platform/audio/AudioSource.h"
#include "platform/content/AssetStore.h"
#include "platform/content/TypeRegistry.h"

namespace sky {

void registerAudioTypes(TypeRegistry& r) {
  r.component<AudioSource>()
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume_)
      .field("pitch", &AudioSource::pitch_)
      .field("loop", &AudioSource::loop)
      .field("playOnEnable", &AudioSource::playOnEnable)
      .method("play", &AudioSource::play)
      .method("stop", &AudioSource::stop);
  // Loaders are shared by all stores, so one registered earlier for this extension stays in place.
  if (!AssetStore::hasLoader(".wav"))
    AssetStore::addLoader(".wav", [](const std::string& file) { return AudioClip::fromWavFile(file); });
}

}  // namespace sky
