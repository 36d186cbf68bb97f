/*
 * Forwards a body's state and requests to the physics world of its runtime, looked up again on
 * each call. Without a world, velocities live in the body's own fields, pushes of authored fields
 * do nothing and a sweep reports no hit. Setters store their field first, because apply hands over
 * the whole body.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/Runtime.h"
#include "platform/math/Mathf.h"
#include "platform/physics/PhysicsWorld.h"

namespace sky {
namespace {
PhysicsWorld* worldOf(const Component& c) { return PhysicsWorld::of(c.object().runtime()); }
}  // namespace

void RigidBody::onEnabled() {
  if (PhysicsWorld* w = worldOf(*this)) w->bodyEnabled(*this);
}

void RigidBody::onDisabled() {
  if (PhysicsWorld* w = worldOf(*this)) w->bodyDisabled(*this);
}

void RigidBody::apply() {
  if (PhysicsWorld* w = worldOf(*this)) w->bodyApply(*this);
}

void RigidBody::setMass(float m) {
  mass = m;
  apply();
}

void RigidBody::setUseGravity(bool on) {
  useGravity = on;
  apply();
}

void RigidBody::setKinematic(bool on) {
  kinematic = on;
  apply();
}

void RigidBody::setLocks(MotionLocks l) {
  locks = l;
  apply();
}

bool RigidBody::asleep() const {
  PhysicsWorld* w = worldOf(*this);
  return w && w->bodyAsleep(*this);
}

Vector3 RigidBody::velocity() const {
  PhysicsWorld* w = worldOf(*this);
  return w ? w->bodyVelocity(*this) : velocity_;
}

void RigidBody::setVelocity(const Vector3& v) {
  if (PhysicsWorld* w = worldOf(*this)) w->setBodyVelocity(*this, v);
  else velocity_ = v;
}

// The world and the stored field both use radians per second, so one conversion serves either
// source.
Vector3 RigidBody::angularVelocity() const {
  PhysicsWorld* w = worldOf(*this);
  return (w ? w->bodyAngularVelocity(*this) : angularVelocity_) * Mathf::Rad2Deg;
}

void RigidBody::setAngularVelocity(const Vector3& degPerSecond) {
  Vector3 rad = degPerSecond * Mathf::Deg2Rad;
  if (PhysicsWorld* w = worldOf(*this)) w->setBodyAngularVelocity(*this, rad);
  else angularVelocity_ = rad;
}

void RigidBody::addImpulse(const Vector3& impulse) {
  // Without a world the division happens here: impulse 2 at mass 4 adds 0.5. The 1e-4 floor keeps
  // a zero or negative mass from dividing by zero or reversing the push.
  if (PhysicsWorld* w = worldOf(*this)) w->bodyImpulse(*this, impulse);
  else if (!kinematic) velocity_ += impulse / (mass > 1e-4f ? mass : 1e-4f);
}

void RigidBody::addVelocityChange(const Vector3& dv) {
  // Kinematic bodies move only by their transform, so the change is dropped.
  if (kinematic) return;
  setVelocity(velocity() + dv);
}

Vector3 RigidBody::position() const { return transform().position(); }
Quaternion RigidBody::rotation() const { return transform().rotation(); }

std::optional<SweepHit> RigidBody::sweep(const Vector3& direction, float maxDistance) const {
  PhysicsWorld* w = worldOf(*this);
  if (!w) return std::nullopt;
  return w->sweep(*this, direction, maxDistance);
}

}  // namespace sky
