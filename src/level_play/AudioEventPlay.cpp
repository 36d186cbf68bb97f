/*
 * Routes authored events to the shared effects source, so AudioManager::instance must be set
 * before a clip is played.
 */
#include "level_play/AudioEventPlay.h"

#include "level_play/AudioManager.h"
#include "platform/content/AssetStore.h"
#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void AudioEventPlay::playTheClip(const std::shared_ptr<AudioClip>& clip) { AudioManager::instance->fxSource->playOnce(clip); }

void AudioEventPlay::playTheClip(const std::string& clipPath) { playTheClip(assets().load<AudioClip>(clipPath)); }

void AudioEventPlay::registerType(TypeRegistry& r) {
  // playTheClip is overloaded, so the cast is needed to select the version taking a path.
  r.component<AudioEventPlay>().method(
      "playTheClip", static_cast<void (AudioEventPlay::*)(const std::string&)>(&AudioEventPlay::playTheClip));
}

}  // namespace skytoss
