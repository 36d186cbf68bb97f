// ProjectileHelper: stateless ballistic formulas; gravity_negative is the signed vertical acceleration.
#pragma once
#include "platform/math/Vector3.h"

namespace skytoss {

/// Ballistic formulas on 32-bit floats, y up.
class ProjectileHelper {
 public:
  /// The velocity that carries a body from start to target in exactly timeToTargetPosition seconds.
  /// A non-positive time logs an error and gives the zero vector.
  static sky::Vector3 ComputeVelocityToHitTargetAtTime(const sky::Vector3& startPosition, const sky::Vector3& targetPosition,
                                                  float gravity_negative, float timeToTargetPosition);
  /// The 45-degree launch speed that covers `range` on flat ground; the flight time goes to timeToLand.
  static float ComputeSpeedToReachMaxFlatRange(float range, float gravity_negative, float& timeToLand);
  /// The position after timeAhead seconds of free flight.
  static sky::Vector3 ComputePositionAtTimeAhead(const sky::Vector3& currentPosition, const sky::Vector3& velocity,
                                            float gravity_negative, float timeAhead);
  /// One explicit step: the position moves with the old velocity, then gravity changes the velocity.
  static void UpdateProjectile(sky::Vector3& currentPosition, sky::Vector3& currentVelocity, float gravity_negative,
                               float deltaTime);
};

}  // namespace skytoss
