#include "level_play/AudioEventPlay.h"

#include "level_play/AudioManager.h"
#include "platform/content/AssetStore.h"

namespace sky {

void AudioEventPlay::playTheClip(const std::shared_ptr<AudioClip>& clip) { AudioManager::instance->fxSource->playOnce(clip); }

void AudioEventPlay::playTheClip(const std::string& clipPath) { playTheClip(assets().load<AudioClip>(clipPath)); }

}  // namespace sky
