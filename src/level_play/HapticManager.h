// HapticManager: the one entry point for haptic pulses.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Haptic pulses (scene singleton). Every request sends exactly one pulse: no rate limit, no setting.
class HapticManager : public sky::Component {
  SKY_COMPONENT(HapticManager)

 public:
  static inline sky::Ref<HapticManager> instance;

  /// One soft-impact pulse.
  void playTheSoftHaptics();
  /// One light-impact pulse.
  void playTheLightHaptics();
  /// One heavy-impact pulse.
  void playTheHeavyHaptics();

  void onCreated() override { instance = this; }

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
