/*
 * Lets the player aim a grenade and throw it. Each frame turns the input axes into a heading and a
 * speed, then places the arc's markers, then checks the fire button. The arc and the throw both
 * take their velocity from launchVelocity and use the same gravity, which keeps the drawn path and
 * the flight in step. The marker copies are made once, on the first frame, before any drawing.
 */
#include "level_play/GrenadeThrower.h"

#include "level_play/Grenade.h"
#include "level_play/ProjectileHelper.h"
#include "platform/content/Copy.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/CheckedIndex.h"
#include "platform/core/Errors.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/math/NumberText.h"
#include "platform/math/Quaternion.h"
#include "platform/time/Time.h"

namespace skytoss {

using namespace sky;

Vector3 GrenadeThrower::launchVelocity() const {
  Vector3 d(1, 0, 0);
  d = Quaternion::angleAxis(m_CurrentDesiredAngle, Vector3::up()) * d;
  // The axis is level and square to the heading, so turning about it lifts the direction without
  // changing the heading. At angle 0 and speed 12 the axis is (0, 0, 1) and the result about
  // (8.49, 8.49, 0).
  const Vector3 axis = Vector3::cross(d, Vector3::up());
  d = Quaternion::angleAxis(45.0f, axis) * d;
  return d * m_CurrentDesiredSpeed;
}

void GrenadeThrower::onFirstFrame() {
  m_CurrentDesiredAngle = 0;
  m_CurrentDesiredSpeed = 12;
  // Emptied first so that marker i is always the copy made for arc position i.
  m_TrajectoryObjects.clear();
  for (int i = 0; i < m_NumTrajectoryPositions; ++i) m_TrajectoryObjects.emplace_back(&copyOf(*m_TrajectoryObject));
}

void GrenadeThrower::onFrame() {
  float timeToLand = 0;
  const float maxSpeed = ProjectileHelper::ComputeSpeedToReachMaxFlatRange(m_GrenadeRange, m_Gravity, timeToLand);
  const float h = Input::axis("Horizontal");
  const float w = Input::axis("Vertical");
  m_CurrentDesiredAngle = Mathf::clamp(m_CurrentDesiredAngle + Time::delta() * h * m_TurningSpeed, -60.0f, 60.0f);
  // The upper limit is worked out anew each frame, so a changed range or gravity also pulls back a
  // speed that is now too high.
  m_CurrentDesiredSpeed = Mathf::clamp(m_CurrentDesiredSpeed + Time::delta() * w * m_RangeSpeed, 0.5f, maxSpeed);
  DrawAimingTrajectory();
  UpdateFiring();
}

SceneObject& GrenadeThrower::marker(int i) const {
  // The index has to stay below the number of copies made on the first frame; later changes to
  // m_NumTrajectoryPositions do not resize the list.
  return *checkedAt(m_TrajectoryObjects, i, *this, "m_TrajectoryObjects");
}

void GrenadeThrower::DrawAimingTrajectory() {
  const Vector3 v = launchVelocity();
  for (int i = 0; i < m_NumTrajectoryPositions; ++i) {
    Transform& t = marker(i).transform();
    // Marker i stands where the projectile would be after i intervals: at 0.3 s, marker 0 is at
    // the origin and marker 19 at 5.7 s.
    t.setPosition(ProjectileHelper::ComputePositionAtTimeAhead(Vector3::zero(), v, m_Gravity,
                                                               TrajectoryAimingTimeInterval * static_cast<float>(i)));
    // A marker can only be pointed along the arc once the next one is placed, so each pass turns
    // the one before it. The last marker is therefore never turned here.
    if (i > 0) {
      Transform& previous = marker(i - 1).transform();
      const Vector3 dir = (t.position() - previous.position()).normalized();
      // Markers that coincide (no time between them) keep the orientation they had.
      if (dir.lengthSquared() > 0) previous.setRotation(Quaternion::lookRotation(dir));
    }
  }
}

void GrenadeThrower::UpdateFiring() {
  if (!m_GrenadeObject || !Input::state().buttonPressed("Fire1")) return;
  const Vector3 v = launchVelocity();
  SceneObject& copy = copyOf(*m_GrenadeObject);
  copy.transform().setPosition(Vector3::zero());
  Grenade& g = copy.expectComponent<Grenade>();
  g.m_Gravity = m_Gravity;
  g.m_CurrentVelocity = v;
  // Enabled last, after gravity and velocity are set, so the flight does not start with the
  // component's default values.
  g.setEnabled(true);
}

void GrenadeThrower::registerType(TypeRegistry& r) {
  r.component<GrenadeThrower>()
      .group("Grenade Thrower")
      .field("m_GrenadeRange", &GrenadeThrower::m_GrenadeRange)
      .hint("The greatest distance a throw reaches on flat ground.")
      .field("m_Gravity", &GrenadeThrower::m_Gravity)
      .hint("Vertical acceleration of the thrown grenade and of the drawn arc (negative: down).")
      .group("Input Settings")
      .field("m_TurningSpeed", &GrenadeThrower::m_TurningSpeed)
      .hint("Degrees per second the aim turns at full left or right input.")
      .field("m_RangeSpeed", &GrenadeThrower::m_RangeSpeed)
      .hint("How fast the throw speed changes per second at full up or down input.")
      .group("Aiming Trajectory Settings")
      .field("m_NumTrajectoryPositions", &GrenadeThrower::m_NumTrajectoryPositions)
      .range(0, 200)
      .hint("How many markers show the arc.")
      .field("m_TrajectoryObject", &GrenadeThrower::m_TrajectoryObject)
      .hint("The template each arc marker is a copy of.")
      .field("TrajectoryAimingTimeInterval", &GrenadeThrower::TrajectoryAimingTimeInterval)
      .hint("Seconds of flight between two markers along the arc.")
      .group("Grenade Thrower")
      .field("m_GrenadeObject", &GrenadeThrower::m_GrenadeObject)
      .hint("The template of the thrown grenade (it carries a Grenade); empty: nothing is thrown.")
      .method("DrawAimingTrajectory", &GrenadeThrower::DrawAimingTrajectory)
      .method("UpdateFiring", &GrenadeThrower::UpdateFiring);
}

}  // namespace skytoss
