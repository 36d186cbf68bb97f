// PhysicsWorld: the simulation of one runtime; steps once per fixed step and delivers contact reactions.
#pragma once
#include <memory>
#include <optional>

#include "platform/core/FrameSystem.h"
#include "platform/core/Service.h"
#include "platform/math/Vector3.h"
#include "platform/physics/RigidBody.h"

namespace sky {

class Runtime;
class Collider;
class HingeJoint;

/// The physics service. Components find it through their runtime; install it once per host.
class PhysicsWorld final : public FrameSystem, public Service<PhysicsWorld> {
 public:
  static constexpr Vector3 defaultGravity{0, -9.81f, 0};

  explicit PhysicsWorld(Runtime& rt);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world of a runtime, or nullptr.
  static PhysicsWorld* of(const Runtime& rt);

  Vector3 gravity() const;
  void setGravity(const Vector3& g);
  /// Whether sweeps report trigger colliders (default true).
  bool sweepsHitTriggers() const { return sweepsHitTriggers_; }
  void setSweepsHitTriggers(bool on) { sweepsHitTriggers_ = on; }

  /// Brings the simulation up to date with the scene: new or changed colliders, moved transforms.
  void sync();
  /// One fixed step: sync, one simulation step, transforms written back, reactions delivered.
  void physicsStep(float step) override;
  /// Sweep of a body's colliders; see RigidBody::sweep.
  std::optional<SweepHit> sweep(const RigidBody& body, const Vector3& direction, float maxDistance);

  // Used by the physics components.
  void bodyEnabled(RigidBody& b);
  void bodyDisabled(RigidBody& b);
  void bodyApply(RigidBody& b);
  Vector3 bodyVelocity(const RigidBody& b) const;
  void setBodyVelocity(RigidBody& b, const Vector3& v);
  Vector3 bodyAngularVelocity(const RigidBody& b) const;
  void setBodyAngularVelocity(RigidBody& b, const Vector3& radPerSecond);
  void bodyImpulse(RigidBody& b, const Vector3& impulse);
  void colliderEnabled(Collider& c);
  void colliderDisabled(Collider& c);
  void colliderApply(Collider& c);
  RigidBody* colliderBody(const Collider& c);
  void jointEnabled(HingeJoint& j);
  void jointDisabled(HingeJoint& j);
  void jointApply(HingeJoint& j);
  float jointAngle(const HingeJoint& j) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Runtime& runtime_;
  bool sweepsHitTriggers_ = true;
};

}  // namespace sky
