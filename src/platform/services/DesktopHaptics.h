// DesktopHaptics: records and logs pulses; rumbles a game controller only for pulses that ask for it.
#pragma once
#include <memory>

#include "platform/services/Haptics.h"

namespace sky {

/// The desktop backend. Without a controller (or without a controller subsystem) a rumble is a no-op.
class DesktopHaptics : public RecordingHaptics {
 public:
  DesktopHaptics();
  ~DesktopHaptics() override;
  void pulse(const HapticPulse& request) override;
  /// Rumbles sent to a controller so far.
  int rumblesSent() const { return rumbles_; }

 private:
  struct Controller;
  std::unique_ptr<Controller> controller_;
  int rumbles_ = 0;
};

}  // namespace sky
