#include "platform/services/Haptics.h"

namespace sky {

void RecordingHaptics::pulse(const HapticPulse& request) {
  if (pulses_.size() >= 2 * kept) pulses_.erase(pulses_.begin(), pulses_.begin() + static_cast<ptrdiff_t>(kept));
  pulses_.push_back(request);
  ++total_;
}

const char* hapticKindName(HapticKind kind) {
  switch (kind) {
    case HapticKind::LightImpact: return "light impact";
    case HapticKind::SoftImpact: return "soft impact";
    case HapticKind::HeavyImpact: return "heavy impact";
  }
  return "unknown";
}

}  // namespace sky
