// GrenadeThrower: turns an aim and a throw speed with the input axes, draws the arc with markers, throws on "Fire1".
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Vector3.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// A stand-alone aim-and-throw rig. The arc and every projectile start at the world origin.
class GrenadeThrower : public sky::Component {
  SKY_COMPONENT(GrenadeThrower)

 public:
  // Grenade Thrower
  /// Greatest flat-ground range of a throw.
  float m_GrenadeRange = 30;
  /// Vertical acceleration of the projectile and of the drawn arc; negative.
  float m_Gravity = -9.80665f;

  // Input Settings
  /// Degrees per second at full "Horizontal" input.
  float m_TurningSpeed = 90;
  /// Throw speed change per second at full "Vertical" input.
  float m_RangeSpeed = 20;

  // Aiming Trajectory Settings
  int m_NumTrajectoryPositions = 20;
  /// Marker template.
  sky::Ref<sky::SceneObject> m_TrajectoryObject;
  /// Seconds of flight between two markers.
  float TrajectoryAimingTimeInterval = 0.3f;
  /// Projectile template carrying a Grenade; empty disables firing.
  sky::Ref<sky::SceneObject> m_GrenadeObject;

  /// Aim heading in degrees, within -60..60.
  float m_CurrentDesiredAngle = 0;
  /// Throw speed, within 0.5 and the speed of the greatest range.
  float m_CurrentDesiredSpeed = 0;
  /// The marker copies.
  std::vector<sky::Ref<sky::SceneObject>> m_TrajectoryObjects;

  /// Places the markers along the current arc.
  void DrawAimingTrajectory();
  /// Throws a projectile when "Fire1" went down in this frame.
  void UpdateFiring();
  /// The launch velocity: 45 degrees up along the heading, at the current speed.
  sky::Vector3 launchVelocity() const;

  void onFirstFrame() override;
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);

 private:
  sky::SceneObject& marker(int i) const;
};

}  // namespace skytoss
