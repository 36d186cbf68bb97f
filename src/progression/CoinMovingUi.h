// CoinMovingUi: one flying reward sprite that waits, flies to its target and vanishes there.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// On the flying coin and diamond templates, so every copy carries one.
class CoinMovingUi : public sky::Component {
  SKY_COMPONENT(CoinMovingUi)

 public:
  sky::Ref<sky::Transform> toTransform;
  /// World units per second.
  float speed = 0;
  /// Seconds before the sprite may fly.
  float delay = 0;
  bool canMove = false;
  bool isDead = false;

  /// Arrival distance: within it the sprite pulses and is destroyed.
  static constexpr float arrivalDistance = 5.0f;

  void onEnabled() override;
  void onFrame() override;

  static void registerType(sky::TypeRegistry& r);

 private:
  sky::Sequence waitThenMove();
};

}  // namespace skytoss
