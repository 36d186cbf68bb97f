// AudioDevice: plays clips on a pool of voices, through a sound card, a loopback renderer or nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/FrameSystem.h"
#include "platform/core/Service.h"

namespace sky {

class AudioClip;

/// Which device plays: nothing (keeps time only), the sound card, or a loopback renderer for tests.
enum class AudioBackend { Null, Device, Loopback };

/// A playing sound. Generation-checked: once its voice ends or is reused, the handle is stale and
/// operations on it do nothing.
struct VoiceHandle {
  uint32_t slot = 0;
  uint32_t generation = 0;  ///< 0: never played
  bool empty() const { return generation == 0; }
};

/// How a voice plays.
struct VoiceParams {
  float volume = 1;
  float pitch = 1;
  bool loop = false;
};

/// The audio service of a host, a frame system advanced by unscaled time. Every backend keeps the
/// voices' time, so "is playing" and positions agree with the clip length divided by the pitch, with or
/// without a sound card.
class AudioDevice : public FrameSystem, public Service<AudioDevice> {
 public:
  /// Voices that can sound at once; a new sound past that takes the oldest non-looping voice.
  static constexpr int VoiceCount = 32;
  /// Voices one clip may sound on at once; one more restarts the oldest of them.
  static constexpr int SameClipVoices = 4;

  /// A device of the given kind. Device returns at once and opens the sound card on a worker, playing
  /// as Null until it is open; it stays Null (logged once) when no card opens. Loopback renders mono
  /// float samples at `loopbackRate`.
  static std::unique_ptr<AudioDevice> create(AudioBackend kind, int loopbackRate = 44100);
  ~AudioDevice() override;

  /// The backend in use now: Null while a Device is still opening, and after a fallback.
  AudioBackend backend() const;
  /// Whether a Device is still being opened; the first call that finds it open switches to it.
  bool opening() const;

  VoiceHandle play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& params);
  void stop(VoiceHandle v);
  bool isPlaying(VoiceHandle v) const;
  void setVolume(VoiceHandle v, float volume);
  void setPitch(VoiceHandle v, float pitch);
  /// Seconds into the clip (at pitch 1), 0 for a stale handle.
  float position(VoiceHandle v) const;
  /// Voices sounding now.
  int playingCount() const;
  /// Scales every voice, 0..1 (the player's volume setting).
  void setMasterVolume(float volume);
  float masterVolume() const;

  /// Real time passes: the null device moves its voices on, the loopback renders that much sound.
  void advance(float seconds);
  void animate(float delta, float unscaledDelta) override { advance(unscaledDelta); }

  // Loopback only (empty elsewhere).
  int sampleRate() const;
  /// Renders `frames` more sample frames now.
  void render(int frames);
  /// Every sample rendered since the start or the last clear, mono.
  const std::vector<float>& rendered() const;
  void clearRendered();

  struct Impl;

 private:
  explicit AudioDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sky
