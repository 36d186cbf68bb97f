/*
 * Describes the physics components to the type registry: each is registered by type, then its
 * fields and its `apply` method are attached as pairs of a string name and a member pointer.
 * Renaming a C++ member leaves the registered name as it was.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/content/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"

namespace sky {

void registerPhysicsTypes(TypeRegistry& r) {
  r.component<RigidBody>()
      .field("mass", &RigidBody::mass)
      .field("linearDamping", &RigidBody::linearDamping)
      .field("angularDamping", &RigidBody::angularDamping)
      .field("useGravity", &RigidBody::useGravity)
      .field("kinematic", &RigidBody::kinematic)
      .field("locks", &RigidBody::locks)
      .method("apply", &RigidBody::apply);
  // `trigger` and `apply` are declared in Collider, so their pointers name the base class. They
  // are listed again for each collider type because each has its own registration chain.
  r.component<BoxCollider>()
      .field("trigger", &Collider::trigger)
      .field("centre", &BoxCollider::centre)
      .field("size", &BoxCollider::size)
      .method("apply", &Collider::apply);
  r.component<SphereCollider>()
      .field("trigger", &Collider::trigger)
      .field("centre", &SphereCollider::centre)
      .field("radius", &SphereCollider::radius)
      .method("apply", &Collider::apply);
  r.component<CapsuleCollider>()
      .field("trigger", &Collider::trigger)
      .field("centre", &CapsuleCollider::centre)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction)
      .method("apply", &Collider::apply);
  // There are no size fields: the geometry comes from the object's MeshSource when the shape is
  // built.
  r.component<MeshCollider>()
      .field("trigger", &Collider::trigger)
      .field("convex", &MeshCollider::convex)
      .method("apply", &Collider::apply);
  r.component<HingeJoint>()
      .field("connectedBody", &HingeJoint::connectedBody)
      .field("anchor", &HingeJoint::anchor)
      .field("axis", &HingeJoint::axis)
      .field("useLimits", &HingeJoint::useLimits)
      .field("minAngle", &HingeJoint::minAngle)
      .field("maxAngle", &HingeJoint::maxAngle)
      .method("apply", &HingeJoint::apply);
}

}  // namespace sky
