// RandomPitchSound: gives the sound on its object a random pitch, and removes the object when it has played.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Acts once, before the first frame, on the AudioSource of the same object.
class RandomPitchSound : public sky::Component {
  SKY_COMPONENT(RandomPitchSound)

 public:
  float pitchRandomMultiplier = 1;
  bool destroyWhenDone = true;

  /// The pitch factor for a multiplier m: half the draws within 1/m..1, half within 1..m.
  static float drawFactor(float m);

  void onFirstFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
