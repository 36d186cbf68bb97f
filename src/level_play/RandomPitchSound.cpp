/*
 * Varies the pitch of the AudioSource on the same object once, then schedules the object's removal
 * for the end of the clip.
 */
#include "level_play/RandomPitchSound.h"

#include "platform/audio/AudioSource.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"

namespace skytoss {

using namespace sky;

// Choosing the side first makes raising and lowering equally likely. For m = 2, one even draw over
// 0.5..2 would raise the pitch two times in three. m must be above 0.
float RandomPitchSound::drawFactor(float m) {
  const float r = Random::value();
  return r < 0.5f ? Random::range(1.0f / m, 1.0f) : Random::range(1.0f, m);
}

void RandomPitchSound::onFirstFrame() {
  AudioSource& source = object().expectComponent<AudioSource>();
  const float m = pitchRandomMultiplier;
  if (m != 1.0f) source.setPitch(source.pitch() * drawFactor(m));
  // Uses the pitch just set: a 3 s clip at pitch 2 is over after 1.5 s.
  if (destroyWhenDone) destroyAfter(object(), source.clipLength() / source.pitch());
}

void RandomPitchSound::registerType(TypeRegistry& r) {
  r.component<RandomPitchSound>()
      .field("pitchRandomMultiplier", &RandomPitchSound::pitchRandomMultiplier)
      .hint("Largest factor the pitch may be raised or lowered by at random (1: no change).")
      .field("destroyWhenDone", &RandomPitchSound::destroyWhenDone)
      .hint("Remove the object once its clip has finished.");
}

}  // namespace skytoss
