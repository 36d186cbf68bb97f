// AudioClip: sound samples read from a WAV file, shared as an asset.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sky {

/// 16-bit PCM samples, mono or stereo, interleaved.
class AudioClip {
 public:
  /// A clip of the given samples; ArgumentError for a rate or channel count it cannot hold.
  static std::shared_ptr<AudioClip> fromSamples(std::string name, int sampleRate, int channels,
                                                std::vector<int16_t> samples);
  /// A clip decoded from the bytes of a WAV file (PCM 8/16/24/32-bit or 32-bit float, one or two
  /// channels); ContentError naming the clip for anything malformed or unsupported.
  static std::shared_ptr<AudioClip> fromWav(std::string name, const std::vector<uint8_t>& bytes);
  /// A clip read from a WAV file; ContentError naming the file.
  static std::shared_ptr<AudioClip> fromWavFile(const std::string& path);
  /// The bytes of a 16-bit PCM WAV file of these samples.
  static std::vector<uint8_t> encodeWav(int sampleRate, int channels, const std::vector<int16_t>& samples);

  const std::string& name() const { return name_; }
  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  /// Sample frames (one sample per channel each).
  int64_t frames() const { return frames_; }
  /// Length in seconds at pitch 1.
  float length() const { return static_cast<float>(static_cast<double>(frames()) / sampleRate_); }
  /// A clip read from a file is checked when read and turned into samples here, on first use: a
  /// device that plays nothing never pays for it. Safe from any thread.
  const std::vector<int16_t>& samples() const;
  /// Unique for the life of the process; devices key their copies by it.
  uint64_t id() const { return id_; }

 private:
  AudioClip() = default;
  std::string name_;
  int sampleRate_ = 44100;
  int channels_ = 1;
  // The file's sample data as stored, until the first samples() call.
  struct Stored {
    std::vector<uint8_t> bytes;
    int bits = 16;
    bool isFloat = false;
  };
  int64_t frames_ = 0;
  mutable std::once_flag decodeOnce_;
  mutable std::vector<int16_t> samples_;
  mutable std::unique_ptr<Stored> stored_;
  uint64_t id_ = 0;
};

}  // namespace sky
