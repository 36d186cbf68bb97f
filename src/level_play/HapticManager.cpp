/*
 * Turns three kinds of haptic request into pulses on the current haptics service. The public
 * methods differ only in the kind they pass to one shared helper, which builds the pulse and sends
 * it at once.
 */
#include "level_play/HapticManager.h"

#include "platform/content/TypeRegistry.h"
#include "platform/services/Haptics.h"

namespace skytoss {

using namespace sky;

namespace {
void send(HapticKind kind) {
  HapticPulse p;
  p.kind = kind;
  // These settings apply to all three kinds, so a change here alters the soft, light and heavy
  // pulse alike.
  p.vibrateWithoutHaptics = false;
  p.rumbleController = false;
  p.controllerId = -1;
  Haptics::current().pulse(p);
}
}  // namespace

void HapticManager::playTheSoftHaptics() { send(HapticKind::SoftImpact); }
void HapticManager::playTheLightHaptics() { send(HapticKind::LightImpact); }
void HapticManager::playTheHeavyHaptics() { send(HapticKind::HeavyImpact); }

void HapticManager::registerType(TypeRegistry& r) {
  r.component<HapticManager>()
      .method("playTheSoftHaptics", &HapticManager::playTheSoftHaptics)
      .method("playTheLightHaptics", &HapticManager::playTheLightHaptics)
      .method("playTheHeavyHaptics", &HapticManager::playTheHeavyHaptics);
}

}  // namespace skytoss
