// Haptics: the pulse request of the game and the recording backend that tests read back.
#pragma once
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Service.h"

namespace sky {

/// What a pulse feels like.
enum class HapticKind { LightImpact, SoftImpact, HeavyImpact };

/// One pulse request, with the options the haptics device takes.
struct HapticPulse {
  HapticKind kind = HapticKind::SoftImpact;
  bool vibrateWithoutHaptics = false;  ///< fall back to a plain vibration where haptics are missing
  bool rumbleController = false;       ///< also rumble a game controller
  Ref<Component> patternHost;          ///< runs timed patterns; empty for a single pulse
  int controllerId = -1;               ///< the controller to rumble; -1: none chosen (the first one)
};

/// The haptics service: hands pulse requests to a device backend.
class Haptics : public Service<Haptics> {
 public:
  virtual ~Haptics() = default;
  /// Sends one pulse at once (no queue, no rate limit).
  virtual void pulse(const HapticPulse& request) = 0;
};

/// Keeps every pulse it was sent, for tests and for the desktop backend.
class RecordingHaptics : public Haptics {
 public:
  void pulse(const HapticPulse& request) override;
  /// The pulses sent so far, oldest first.
  const std::vector<HapticPulse>& pulses() const { return pulses_; }
  void clear() { pulses_.clear(); }

 private:
  std::vector<HapticPulse> pulses_;
};

/// Lower-case name of a kind ("light impact", "soft impact", "heavy impact").
const char* hapticKindName(HapticKind kind);

}  // namespace sky
