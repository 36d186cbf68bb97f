#include "level_play/HapticManager.h"

#include "platform/services/Haptics.h"

namespace sky {

namespace {
void send(HapticKind kind) {
  HapticPulse p;
  p.kind = kind;
  p.vibrateWithoutHaptics = false;
  p.rumbleController = false;
  p.controllerId = -1;
  Haptics::current().pulse(p);
}
}  // namespace

void HapticManager::onDestroyed() {
  if (instance == this) instance.reset();
}

void HapticManager::playTheSoftHaptics() { send(HapticKind::SoftImpact); }
void HapticManager::playTheLightHaptics() { send(HapticKind::LightImpact); }
void HapticManager::playTheHeavyHaptics() { send(HapticKind::HeavyImpact); }

}  // namespace sky
