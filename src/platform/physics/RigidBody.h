// RigidBody: makes an object move under the physics world; its colliders and those below it form its shape.
#pragma once
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/MotionLocks.h"

namespace sky {

class Collider;

/// The closest hit of a sweep.
struct SweepHit {
  float distance = 0;  ///< how far the colliders travelled before touching
  Vector3 point;       ///< world point of first touch
  Vector3 normal;      ///< surface normal of the thing hit, towards the swept body
  Collider* collider = nullptr;
  SceneObject* object = nullptr;  ///< the hit collider's object
  std::string tag;                ///< that object's tag
};

/// A simulated body. Authored fields are plain members; call apply() after changing them directly.
class RigidBody : public Component {
  SKY_COMPONENT(RigidBody)

 public:
  float mass = 1;
  float linearDamping = 0;
  float angularDamping = 0.05f;
  bool useGravity = true;
  /// Moved only by its transform; pushes dynamic bodies, is not pushed.
  bool kinematic = false;
  MotionLocks locks = MotionLocks::None;

  /// Pushes the authored fields to the simulation.
  void apply();
  void setMass(float m);
  void setUseGravity(bool on);
  void setKinematic(bool on);
  /// Replaces the locks; velocities on newly locked axes become zero.
  void setLocks(MotionLocks l);

  /// Linear velocity in units per second.
  Vector3 velocity() const;
  void setVelocity(const Vector3& v);
  /// Angular velocity in degrees per second about world axes.
  Vector3 angularVelocity() const;
  void setAngularVelocity(const Vector3& degPerSecond);
  /// Changes the velocity by impulse / mass.
  void addImpulse(const Vector3& impulse);
  /// Changes the velocity by `dv`, whatever the mass.
  void addVelocityChange(const Vector3& dv);
  /// Whether the simulation has put the body to rest: it lay still for a while and nothing has
  /// touched, pushed or moved it since. Kinematic bodies never rest.
  bool asleep() const;

  /// World position and rotation (those of the transform).
  Vector3 position() const;
  Quaternion rotation() const;

  /// Sweeps this body's solid colliders along `direction` up to `maxDistance`; the closest hit, if any.
  std::optional<SweepHit> sweep(const Vector3& direction, float maxDistance) const;

  void onEnabled() override;
  void onDisabled() override;

 private:
  friend class PhysicsWorld;
  // Kept here while the body is outside a world, so values set early are not lost.
  Vector3 velocity_;
  Vector3 angularVelocity_;
};

}  // namespace sky
