// AudioSource: a component that plays clips, with volume and pitch; one-shots overlap.
#pragma once
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Component.h"

namespace sky {

class TypeRegistry;

/// Plays its clip (`play`) or any clip once over whatever already plays (`playOnce`), on the host's
/// audio device. Disabling or destroying it stops its sounds.
class AudioSource : public Component {
  SKY_COMPONENT(AudioSource)

 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  /// Plays `clip` whenever the component becomes enabled (activating a sound-effect template plays it).
  bool playOnEnable = true;

  float volume() const { return volume_; }
  /// 0..1; applies to the sounds already playing too.
  void setVolume(float v);
  float pitch() const { return pitch_; }
  /// Speed and pitch factor (> 0); applies to the sounds already playing too.
  void setPitch(float p);

  /// Plays `clip` from its start, replacing what `play` started before.
  void play();
  /// Plays `c` once at volume × `volumeScale`, overlapping everything else of this source.
  void playOnce(const std::shared_ptr<AudioClip>& c, float volumeScale = 1.0f);
  /// Stops every sound of this source.
  void stop();
  /// Whether any sound of this source is playing.
  bool isPlaying() const;
  /// Length of `clip` in seconds at pitch 1, 0 without a clip.
  float clipLength() const { return clip ? clip->length() : 0.0f; }

  void onEnabled() override;
  void onDisabled() override;

 private:
  friend void registerAudioTypes(TypeRegistry& r);
  float volume_ = 1;
  float pitch_ = 1;
  VoiceHandle main_;
  std::vector<VoiceHandle> shots_;
};

/// Registers the audio component types and the ".wav" clip loader.
void registerAudioTypes(TypeRegistry& r);

}  // namespace sky
