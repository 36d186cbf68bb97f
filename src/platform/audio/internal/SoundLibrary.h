// SoundLibrary: the sound library's entry points the audio device calls, loaded on first use, so a
// program that never sounds never maps it. Internal to the audio module: it names the library's types.
#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#include <string>

namespace sky {

// Every entry point the audio device calls; each becomes a member of the same name.
#define SKY_SOUND_ENTRY_POINTS(X)                                                                           \
  X(alcOpenDevice) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext) X(alcMakeContextCurrent)     \
  X(alcGetCurrentContext) X(alcIsExtensionPresent) X(alcGetProcAddress) X(alDistanceModel) X(alListenerf)  \
  X(alGenSources) X(alDeleteSources) X(alSourcei) X(alSource3f) X(alSourcef) X(alGetSourcei)               \
  X(alGetSourcef) X(alSourcePlay) X(alSourceStop) X(alGetError) X(alGenBuffers) X(alDeleteBuffers)         \
  X(alBufferData)

/// The library's entry points, as it gave them.
struct SoundLibrary {
#define SKY_SOUND_MEMBER(name) decltype(&::name) name = nullptr;
  SKY_SOUND_ENTRY_POINTS(SKY_SOUND_MEMBER)
#undef SKY_SOUND_MEMBER

  /// The file the library is loaded from.
  static constexpr const char* file = "libopenal.so.1";

  /// The library, loaded by the first call from any thread (once a process); nullptr when it cannot be.
  static const SoundLibrary* get();
  /// Why get() has no library, naming the file and the loader's reason; empty once it is loaded.
  static const std::string& failure();
  /// Loads `path` into `out`; false with `why` (the file and the loader's reason) when it cannot.
  static bool load(const char* path, SoundLibrary& out, std::string& why);
  /// Call on the thread that makes devices, before the library first loads: its own log stays quiet
  /// unless the user set its level, so probing for a card on a machine without one prints nothing.
  static void quietProbing();
};

}  // namespace sky
