/*
 * Solves simple projectile motion under constant gravity, with no state kept between calls. Two
 * functions work backwards from a target or range to a launch velocity or speed; the other two
 * move a body forward, one in closed form and one step by step.
 */
#include "level_play/ProjectileHelper.h"

#include <cmath>

#include "platform/core/Log.h"

namespace skytoss {

using namespace sky;

Vector3 ProjectileHelper::ComputeVelocityToHitTargetAtTime(const Vector3& startPosition, const Vector3& targetPosition,
                                                           float gravity_negative, float timeToTargetPosition) {
  const float t = timeToTargetPosition;
  // Written as a negated comparison so that NaN is rejected along with zero and negative times.
  if (!(t > 0.0f)) {
    Log::error("ComputeStartVelocity called with invalid timeToTargetPosition");
    // No velocity reaches a target in no time; standing still is the harmless answer.
    return Vector3::zero();
  }
  const Vector3 d = targetPosition - startPosition;
  const Vector3 h(d.x, 0.0f, d.z);
  const float length = h.length();
  const Vector3 u = h.normalized();
  const Vector3 horizontal = u * (length / t);
  // This is the height difference over t, minus half of gravity times t. For a level target with
  // gravity -10 and t = 2 it gives 10 upwards.
  const float vertical = ((targetPosition.y - startPosition.y) + (gravity_negative * -0.5f * t) * t) / t;
  return {horizontal.x, vertical, horizontal.z};
}

float ProjectileHelper::ComputeSpeedToReachMaxFlatRange(float range, float gravity_negative, float& timeToLand) {
  // Needs a positive range and a negative gravity. At 45 degrees the horizontal and vertical
  // speeds are equal, so range 20 with gravity -10 takes 2 seconds.
  const float t = std::sqrt(range / (-0.5f * gravity_negative));
  timeToLand = t;
  // Dividing by the cosine of 45 degrees turns horizontal speed into launch speed: 10 becomes
  // about 14.14.
  return (range / t) / 0.70710677f;
}

Vector3 ProjectileHelper::ComputePositionAtTimeAhead(const Vector3& currentPosition, const Vector3& velocity,
                                                     float gravity_negative, float timeAhead) {
  return currentPosition + velocity * timeAhead + ((Vector3(0.0f, gravity_negative, 0.0f) * 0.5f) * timeAhead) * timeAhead;
}

void ProjectileHelper::UpdateProjectile(Vector3& currentPosition, Vector3& currentVelocity, float gravity_negative,
                                        float deltaTime) {
  // Position must move first, because it uses the velocity from before this step's gravity.
  currentPosition = currentPosition + currentVelocity * deltaTime;
  currentVelocity.y = currentVelocity.y + gravity_negative * deltaTime;
}

}  // namespace skytoss
