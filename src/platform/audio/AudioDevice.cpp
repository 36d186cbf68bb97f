#include "platform/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "platform/audio/AudioClip.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"

namespace sky {

namespace {
constexpr float MaxPitch = 255.0f;  // the mixer's own ceiling
float safePitch(float p) { return std::isfinite(p) ? std::clamp(p, 0.0f, MaxPitch) : 1.0f; }
float safeVolume(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }
}  // namespace

struct AudioDevice::Impl {
  struct Voice {
    uint32_t generation = 0;
    bool active = false;
    std::shared_ptr<AudioClip> clip;
    VoiceParams params;
    double position = 0;  // seconds into the clip, null backend
    uint64_t started = 0;
    ALuint source = 0;
  };

  AudioBackend kind = AudioBackend::Null;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  int rate = 0;
  double owed = 0;  // loopback frames due but not yet rendered
  std::vector<float> rendered;
  std::array<Voice, AudioDevice::VoiceCount> voices;
  std::unordered_map<uint64_t, std::pair<std::weak_ptr<AudioClip>, ALuint>> buffers;
  uint64_t starts = 0;

  bool usesAl() const { return context != nullptr; }
  void bind() const {
    if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  bool openAl(ALCdevice* dev, const ALCint* attrs) {
    device = dev;
    if (!device) return false;
    context = alcCreateContext(device, attrs);
    if (!context || !alcMakeContextCurrent(context)) {
      closeAl();
      return false;
    }
    alDistanceModel(AL_NONE);
    for (Voice& v : voices) {
      alGenSources(1, &v.source);
      alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(v.source, AL_POSITION, 0, 0, 0);
      alSourcef(v.source, AL_ROLLOFF_FACTOR, 0);
    }
    if (alGetError() != AL_NO_ERROR) {
      closeAl();
      return false;
    }
    return true;
  }

  void closeAl() {
    if (context) {
      bind();
      for (Voice& v : voices)
        if (v.source) {
          alSourceStop(v.source);
          alSourcei(v.source, AL_BUFFER, 0);
          alDeleteSources(1, &v.source);
          v.source = 0;
        }
      for (auto& [id, b] : buffers) alDeleteBuffers(1, &b.second);
      buffers.clear();
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
      context = nullptr;
    }
    if (device) alcCloseDevice(device);
    device = nullptr;
  }

  bool sounding(const Voice& v) const {
    if (!v.active) return false;
    if (!usesAl()) return true;
    bind();
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }

  Voice* find(VoiceHandle h) {
    if (h.empty() || h.slot >= voices.size()) return nullptr;
    Voice& v = voices[h.slot];
    return v.generation == h.generation && v.active ? &v : nullptr;
  }

  ALuint bufferFor(const std::shared_ptr<AudioClip>& clip) {
    auto it = buffers.find(clip->id());
    if (it != buffers.end()) return it->second.second;
    ALuint buf = 0;
    alGenBuffers(1, &buf);
    alBufferData(buf, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples().data(),
                 static_cast<ALsizei>(clip->samples().size() * sizeof(int16_t)), clip->sampleRate());
    buffers.emplace(clip->id(), std::make_pair(std::weak_ptr<AudioClip>(clip), buf));
    return buf;
  }

  void release(Voice& v) {
    v.active = false;
    v.clip.reset();
    if (usesAl()) {
      bind();
      alSourceStop(v.source);
      alSourcei(v.source, AL_BUFFER, 0);
    }
  }

  void dropUnusedBuffers() {
    if (!usesAl()) return;
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.first.expired()) {
        alDeleteBuffers(1, &it->second.second);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }
};

AudioDevice::AudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AudioDevice::~AudioDevice() {
  for (auto& v : impl_->voices) v.clip.reset();
  impl_->closeAl();
}

std::unique_ptr<AudioDevice> AudioDevice::create(AudioBackend kind, int loopbackRate) {
  auto impl = std::make_unique<Impl>();
  if (kind == AudioBackend::Device) {
    if (impl->openAl(alcOpenDevice(nullptr), nullptr)) {
      impl->kind = AudioBackend::Device;
    } else {
      Log::warning("No sound device could be opened; sounds keep time but are not heard.");
    }
  } else if (kind == AudioBackend::Loopback) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
      throw Error("The audio library has no loopback device (ALC_SOFT_loopback).");
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, loopbackRate, 0};
    if (!open || !impl->renderSamples || !impl->openAl(open(nullptr), attrs))
      throw Error("The loopback audio device cannot be opened at " + std::to_string(loopbackRate) + " Hz.");
    impl->kind = AudioBackend::Loopback;
    impl->rate = loopbackRate;
  }
  return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
}

AudioBackend AudioDevice::backend() const { return impl_->kind; }

VoiceHandle AudioDevice::play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& params) {
  if (!clip || clip->frames() == 0) return {};
  Impl& m = *impl_;
  // A free voice, else the oldest one that does not loop.
  Impl::Voice* pick = nullptr;
  for (auto& v : m.voices)
    if (!m.sounding(v)) {
      pick = &v;
      break;
    }
  if (!pick)
    for (auto& v : m.voices)
      if (!v.params.loop && (!pick || v.started < pick->started)) pick = &v;
  if (!pick) return {};
  if (pick->active) m.release(*pick);
  Impl::Voice& v = *pick;
  if (++v.generation == 0) v.generation = 1;
  v.active = true;
  v.clip = clip;
  v.params = {safeVolume(params.volume), safePitch(params.pitch), params.loop};
  v.position = 0;
  v.started = ++m.starts;
  if (m.usesAl()) {
    m.bind();
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(m.bufferFor(clip)));
    alSourcef(v.source, AL_GAIN, v.params.volume);
    alSourcef(v.source, AL_PITCH, v.params.pitch);
    alSourcei(v.source, AL_LOOPING, v.params.loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(v.source);
  }
  return {static_cast<uint32_t>(pick - m.voices.data()), v.generation};
}

void AudioDevice::stop(VoiceHandle h) {
  if (Impl::Voice* v = impl_->find(h)) impl_->release(*v);
}

bool AudioDevice::isPlaying(VoiceHandle h) const {
  Impl::Voice* v = impl_->find(h);
  return v && impl_->sounding(*v);
}

void AudioDevice::setVolume(VoiceHandle h, float volume) {
  if (Impl::Voice* v = impl_->find(h)) {
    v->params.volume = safeVolume(volume);
    if (impl_->usesAl()) {
      impl_->bind();
      alSourcef(v->source, AL_GAIN, v->params.volume);
    }
  }
}

void AudioDevice::setPitch(VoiceHandle h, float pitch) {
  if (Impl::Voice* v = impl_->find(h)) {
    v->params.pitch = safePitch(pitch);
    if (impl_->usesAl()) {
      impl_->bind();
      alSourcef(v->source, AL_PITCH, v->params.pitch);
    }
  }
}

float AudioDevice::position(VoiceHandle h) const {
  Impl::Voice* v = impl_->find(h);
  if (!v) return 0;
  if (!impl_->usesAl()) return static_cast<float>(v->position);
  impl_->bind();
  ALfloat s = 0;
  alGetSourcef(v->source, AL_SEC_OFFSET, &s);
  return s;
}

int AudioDevice::playingCount() const {
  int n = 0;
  for (auto& v : impl_->voices)
    if (impl_->sounding(v)) ++n;
  return n;
}

void AudioDevice::advance(float seconds) {
  Impl& m = *impl_;
  if (!(seconds > 0)) return;
  if (m.kind == AudioBackend::Loopback) {
    m.owed += static_cast<double>(seconds) * m.rate;
    int frames = static_cast<int>(m.owed);
    m.owed -= frames;
    render(frames);
  } else if (!m.usesAl()) {
    for (auto& v : m.voices) {
      if (!v.active) continue;
      v.position += static_cast<double>(seconds) * v.params.pitch;
      double len = v.clip->length();
      if (v.params.loop) v.position = len > 0 ? std::fmod(v.position, len) : 0;
      else if (v.position >= len) m.release(v);
    }
  }
  // Voices that ended let go of their clips.
  if (m.usesAl())
    for (auto& v : m.voices)
      if (v.active && !m.sounding(v)) m.release(v);
  m.dropUnusedBuffers();
}

int AudioDevice::sampleRate() const { return impl_->rate; }

void AudioDevice::render(int frames) {
  Impl& m = *impl_;
  if (m.kind != AudioBackend::Loopback || frames <= 0) return;
  m.bind();
  size_t at = m.rendered.size();
  m.rendered.resize(at + static_cast<size_t>(frames));
  m.renderSamples(m.device, m.rendered.data() + at, frames);
}

const std::vector<float>& AudioDevice::rendered() const { return impl_->rendered; }
void AudioDevice::clearRendered() { impl_->rendered.clear(); }

}  // namespace sky
