#include "platform/web/BrowserHaptics.h"

#include <emscripten.h>

namespace sky {

namespace {
// Browsers without vibration (desktops, some phones) simply have no such call.
EM_JS(void, vibrate, (int ms), {
  if (navigator.vibrate && navigator.userActivation && navigator.userActivation.hasBeenActive) navigator.vibrate(ms);
});

int lengthMs(HapticKind kind) {
  switch (kind) {
    case HapticKind::LightImpact: return 10;
    case HapticKind::SoftImpact: return 20;
    case HapticKind::HeavyImpact: return 40;
  }
  return 20;
}
}  // namespace

void BrowserHaptics::pulse(const HapticPulse& request) {
  RecordingHaptics::pulse(request);
  vibrate(lengthMs(request.kind));
}

}  // namespace sky
