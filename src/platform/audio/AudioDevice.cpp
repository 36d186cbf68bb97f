#include "platform/audio/AudioDevice.h"

#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <future>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "platform/audio/AudioClip.h"
#include "SoundLibrary.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"

namespace sky {

namespace {
constexpr float MaxPitch = 255.0f;  // the mixer's own ceiling
float safePitch(float p) { return std::isfinite(p) ? std::clamp(p, 0.0f, MaxPitch) : 1.0f; }
float safeVolume(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }
// A page has no threads: there the open runs on the main thread the first time the device is advanced.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr std::launch kOpenPolicy = std::launch::deferred;
#else
constexpr std::launch kOpenPolicy = std::launch::async;
#endif

// What the worker opened for the default device: both or neither, and why not when the library is missing.
struct Opened {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string failure;
};

// Off the main thread: the library load and the device probe are the slow part of starting sound. It
// makes no context current, so the main thread's AL calls are never redirected.
Opened openDefaultDevice(const std::atomic<bool>& abandoned) {
  const SoundLibrary* al = SoundLibrary::get();
  if (!al) return {nullptr, nullptr, SoundLibrary::failure()};
  ALCdevice* device = al->alcOpenDevice(nullptr);
  if (!device) return {};
  ALCcontext* context = abandoned ? nullptr : al->alcCreateContext(device, nullptr);
  if (!context) {
    al->alcCloseDevice(device);
    return {};
  }
  return {device, context, {}};
}

// The sound library told to play to its silent output only: our null backend gives the same silence and
// the same voice timing without loading the library, whose probe and mixer threads outlive a quick run
// (the leak checker of the test builds stops every thread at exit and crashed on one of them).
bool silentOutputAsked() {
  const char* drivers = std::getenv("ALSOFT_DRIVERS");
  return drivers && std::string_view(drivers) == "null";
}

void soundIsOff(const std::string& why) {
  static std::atomic<bool> said{false};  // once a process, however many hosts it makes
  if (!said.exchange(true)) Log::warning("Sound is off: " + why + ".");
}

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
  const SoundLibrary* al = nullptr;  // set once a device is in use
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  // A device being opened on a worker; until it is taken over the voices play as on the null backend.
  std::future<Opened> opening;
  std::atomic<bool> abandoned{false};
  int rate = 0;
  double owed = 0;  // loopback frames due but not yet rendered
  std::vector<float> rendered;
  std::array<Voice, AudioDevice::VoiceCount> voices;
  std::unordered_map<uint64_t, std::pair<std::weak_ptr<AudioClip>, ALuint>> buffers;
  uint64_t starts = 0;
  float masterVolume = 1;

  bool usesAl() const { return context != nullptr; }
  void bind() const {
    if (context && al->alcGetCurrentContext() != context) al->alcMakeContextCurrent(context);
  }

  // Takes over an opened device and context: the voices' sources, the listener's volume.
  bool start(const SoundLibrary* lib, ALCdevice* dev, ALCcontext* ctx) {
    al = lib;
    device = dev;
    context = ctx;
    if (!device || !context || !al->alcMakeContextCurrent(context)) {
      closeAl();
      return false;
    }
    al->alDistanceModel(AL_NONE);
    al->alListenerf(AL_GAIN, masterVolume);
    for (Voice& v : voices) {
      al->alGenSources(1, &v.source);
      al->alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
      al->alSource3f(v.source, AL_POSITION, 0, 0, 0);
      al->alSourcef(v.source, AL_ROLLOFF_FACTOR, 0);
    }
    if (al->alGetError() != AL_NO_ERROR) {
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
          al->alSourceStop(v.source);
          al->alSourcei(v.source, AL_BUFFER, 0);
          al->alDeleteSources(1, &v.source);
          v.source = 0;
        }
      for (auto& [id, b] : buffers) al->alDeleteBuffers(1, &b.second);
      buffers.clear();
      al->alcMakeContextCurrent(nullptr);
      al->alcDestroyContext(context);
      context = nullptr;
    }
    if (device) al->alcCloseDevice(device);
    device = nullptr;
  }

  // On the main thread: once the worker is done, its device takes over every voice where it is now, or
  // the device stays null for good.
  void takeOverOpened() {
    if (!opening.valid() || opening.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return;
    Opened o = opening.get();
    if (!start(SoundLibrary::get(), o.device, o.context)) {
      soundIsOff(o.failure.empty() ? "no sound device could be opened" : o.failure);
      return;
    }
    kind = AudioBackend::Device;
    for (Voice& v : voices)
      if (v.active) sound(v, v.position);
  }

  // The destructor's: waits for the worker and closes what it opened.
  void abandonOpening() {
    if (!opening.valid()) return;
    abandoned = true;
    Opened o = opening.get();
    if (const SoundLibrary* lib = SoundLibrary::get()) {
      if (o.context) lib->alcDestroyContext(o.context);
      if (o.device) lib->alcCloseDevice(o.device);
    }
  }

  // Starts a voice's source `at` seconds into its clip, as its parameters say.
  void sound(Voice& v, double at) {
    bind();
    al->alSourcei(v.source, AL_BUFFER, static_cast<ALint>(bufferFor(v.clip)));
    al->alSourcef(v.source, AL_GAIN, v.params.volume);
    al->alSourcef(v.source, AL_PITCH, v.params.pitch);
    al->alSourcei(v.source, AL_LOOPING, v.params.loop ? AL_TRUE : AL_FALSE);
    // In whole sample frames: a time in seconds rounded up to the clip's end would start it over.
    const int64_t frame = std::min<int64_t>(static_cast<int64_t>(at * v.clip->sampleRate()), v.clip->frames() - 1);
    if (frame > 0) al->alSourcei(v.source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
    al->alSourcePlay(v.source);
  }

  bool sounding(const Voice& v) const {
    if (!v.active) return false;
    if (!usesAl()) return true;
    bind();
    ALint state = AL_STOPPED;
    al->alGetSourcei(v.source, AL_SOURCE_STATE, &state);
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
    al->alGenBuffers(1, &buf);
    al->alBufferData(buf, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples().data(),
                     static_cast<ALsizei>(clip->samples().size() * sizeof(int16_t)), clip->sampleRate());
    buffers.emplace(clip->id(), std::make_pair(std::weak_ptr<AudioClip>(clip), buf));
    return buf;
  }

  void release(Voice& v) {
    v.active = false;
    v.clip.reset();
    if (usesAl()) {
      bind();
      al->alSourceStop(v.source);
      al->alSourcei(v.source, AL_BUFFER, 0);
    }
  }

  void dropUnusedBuffers() {
    if (!usesAl()) return;
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.first.expired()) {
        al->alDeleteBuffers(1, &it->second.second);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }
};

AudioDevice::AudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AudioDevice::~AudioDevice() {
  impl_->abandonOpening();
  for (auto& v : impl_->voices) v.clip.reset();
  impl_->closeAl();
}

std::unique_ptr<AudioDevice> AudioDevice::create(AudioBackend kind, int loopbackRate) {
  auto impl = std::make_unique<Impl>();
  if (kind == AudioBackend::Device && silentOutputAsked()) kind = AudioBackend::Null;
  if (kind == AudioBackend::Device) {
    SoundLibrary::quietProbing();
    try {
      impl->opening = std::async(kOpenPolicy, openDefaultDevice, std::cref(impl->abandoned));
    } catch (const std::system_error&) {  // no thread to be had: it opens when first advanced
      impl->opening = std::async(std::launch::deferred, openDefaultDevice, std::cref(impl->abandoned));
    }
  } else if (kind == AudioBackend::Loopback) {
    SoundLibrary::quietProbing();
    const SoundLibrary* al = SoundLibrary::get();
    if (!al) throw Error("The loopback audio device cannot be opened: " + SoundLibrary::failure() + ".");
    if (!al->alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
      throw Error("The audio library has no loopback device (ALC_SOFT_loopback).");
    auto open =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(al->alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(al->alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_MONO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, loopbackRate, 0};
    ALCdevice* device = open && impl->renderSamples ? open(nullptr) : nullptr;
    ALCcontext* context = device ? al->alcCreateContext(device, attrs) : nullptr;
    if (!impl->start(al, device, context))
      throw Error("The loopback audio device cannot be opened at " + std::to_string(loopbackRate) + " Hz.");
    impl->kind = AudioBackend::Loopback;
    impl->rate = loopbackRate;
  }
  return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(impl)));
}

AudioBackend AudioDevice::backend() const {
  impl_->takeOverOpened();
  return impl_->kind;
}

bool AudioDevice::opening() const {
  impl_->takeOverOpened();
  return impl_->opening.valid();
}

VoiceHandle AudioDevice::play(const std::shared_ptr<AudioClip>& clip, const VoiceParams& params) {
  if (!clip || clip->frames() == 0) return {};
  Impl& m = *impl_;
  // A clip already sounding on its share of voices restarts on its oldest one: twenty coins landing
  // together sound like a shower of coins, not one coin twenty times louder.
  Impl::Voice* pick = nullptr;
  int same = 0;
  for (auto& v : m.voices)
    if (v.clip == clip && !v.params.loop && m.sounding(v)) {
      ++same;
      if (!pick || v.started < pick->started) pick = &v;
    }
  if (same < SameClipVoices) pick = nullptr;
  // Else a free voice, else the oldest one that does not loop.
  for (auto& v : m.voices)
    if (!pick && !m.sounding(v)) {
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
  if (m.usesAl()) m.sound(v, 0);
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
      impl_->al->alSourcef(v->source, AL_GAIN, v->params.volume);
    }
  }
}

void AudioDevice::setPitch(VoiceHandle h, float pitch) {
  if (Impl::Voice* v = impl_->find(h)) {
    v->params.pitch = safePitch(pitch);
    if (impl_->usesAl()) {
      impl_->bind();
      impl_->al->alSourcef(v->source, AL_PITCH, v->params.pitch);
    }
  }
}

float AudioDevice::position(VoiceHandle h) const {
  Impl::Voice* v = impl_->find(h);
  if (!v) return 0;
  if (!impl_->usesAl()) return static_cast<float>(v->position);
  impl_->bind();
  ALfloat s = 0;
  impl_->al->alGetSourcef(v->source, AL_SEC_OFFSET, &s);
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
  if (seconds > 0) {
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
  }
  // After the null voices moved on, so an opened device takes them over where they are now.
  m.takeOverOpened();
  if (!(seconds > 0)) return;
  // Voices that ended let go of their clips.
  if (m.usesAl())
    for (auto& v : m.voices)
      if (v.active && !m.sounding(v)) m.release(v);
  m.dropUnusedBuffers();
}

void AudioDevice::setMasterVolume(float volume) {
  impl_->masterVolume = std::clamp(safeVolume(volume), 0.0f, 1.0f);
  if (impl_->usesAl()) {
    impl_->bind();
    impl_->al->alListenerf(AL_GAIN, impl_->masterVolume);
  }
}

float AudioDevice::masterVolume() const { return impl_->masterVolume; }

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
