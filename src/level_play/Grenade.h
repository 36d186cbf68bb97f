// Grenade: flies a thrown projectile by explicit steps and removes it once it drops below y = 0.
#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Set up and enabled by GrenadeThrower when it throws a copy.
class Grenade : public sky::Component {
  SKY_COMPONENT(Grenade)

 public:
  /// Vertical acceleration.
  float m_Gravity = -9.81f;
  sky::Vector3 m_CurrentVelocity{1, 0, 0};

  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
