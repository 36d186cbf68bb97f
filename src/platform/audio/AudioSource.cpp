/*
 * Passes a component's sound settings and commands on to the device that AudioDevice::find()
 * returns, keeping only handles to the voices it started. play() holds one voice in main_ while
 * playOnce() adds to shots_, and the setters, stop() and isPlaying() go over both. Without a
 * device nothing sounds, but volume and pitch are still stored for later calls.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

namespace sky {

void AudioSource::setVolume(float v) {
  // NaN must be caught before the clamp, which would let it through; infinities also become 0.
  volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
  if (AudioDevice* d = AudioDevice::find()) {
    d->setVolume(main_, volume_);
    for (VoiceHandle h : shots_) d->setVolume(h, volume_);
  }
}

void AudioSource::setPitch(float p) {
  pitch_ = p;
  if (AudioDevice* d = AudioDevice::find()) {
    d->setPitch(main_, pitch_);
    for (VoiceHandle h : shots_) d->setPitch(h, pitch_);
  }
}

void AudioSource::play() {
  AudioDevice* d = AudioDevice::find();
  if (!d) return;
  d->stop(main_);
  main_ = d->play(clip, {volume_, pitch_, loop});
}

void AudioSource::playOnce(const std::shared_ptr<AudioClip>& c, float volumeScale) {
  AudioDevice* d = AudioDevice::find();
  if (!d || !c) return;
  // Handles of ended shots are dropped before each new one, so the list does not grow with every
  // sound ever played.
  std::erase_if(shots_, [d](VoiceHandle h) { return !d->isPlaying(h); });
  VoiceHandle h = d->play(c, {volume_ * volumeScale, pitch_, false});
  if (!h.empty()) shots_.push_back(h);
}

void AudioSource::stop() {
  if (AudioDevice* d = AudioDevice::find()) {
    d->stop(main_);
    for (VoiceHandle h : shots_) d->stop(h);
  }
  main_ = {};
  shots_.clear();
}

bool AudioSource::isPlaying() const {
  AudioDevice* d = AudioDevice::find();
  if (!d) return false;
  if (d->isPlaying(main_)) return true;
  return std::any_of(shots_.begin(), shots_.end(), [d](VoiceHandle h) { return d->isPlaying(h); });
}

void AudioSource::onEnabled() {
  if (playOnEnable && clip) play();
}

void AudioSource::onDisabled() { stop(); }

}  // namespace sky
