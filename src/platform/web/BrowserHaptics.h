// BrowserHaptics: haptic pulses as the page's vibration, where the phone's browser has one.
#pragma once
#include "platform/services/Haptics.h"

namespace sky {

/// Records each pulse and asks the browser for a short vibration of the pulse's strength.
class BrowserHaptics : public RecordingHaptics {
 public:
  void pulse(const HapticPulse& request) override;
};

}  // namespace sky
