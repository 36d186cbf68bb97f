/*
 * Stores a copy of each pulse in arrival order, and gives the readable name of a pulse kind for
 * logs.
 */
#include "platform/services/Haptics.h"

namespace sky {

void RecordingHaptics::pulse(const HapticPulse& request) { pulses_.push_back(request); }

const char* hapticKindName(HapticKind kind) {
  switch (kind) {
    case HapticKind::LightImpact: return "light impact";
    case HapticKind::SoftImpact: return "soft impact";
    case HapticKind::HeavyImpact: return "heavy impact";
  }
  return "unknown";
}

}  // namespace sky
