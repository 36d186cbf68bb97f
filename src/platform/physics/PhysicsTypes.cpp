/*
 * Describes the rigid body, four kinds of collider and the hinge joint to a type registry, so that
 * their members can be reached by name. Each component is one chain of calls in which a hint
 * follows the field it explains, and the chain ends with the method "apply". Writing a field
 * changes just the member of the component, so a body, collider or joint already in the simulation
 * takes up the new value through "apply".
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/content/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"

namespace sky {

// The strings are separate from the C++ names: renaming a member leaves the registered name as it
// was, while editing a string changes the name that the registry is given.
void registerPhysicsTypes(TypeRegistry& r) {
  // The velocities are not registered: they are running state, held by the simulation or by the
  // component while it is outside a world, not authored values.
  r.component<RigidBody>()
      .field("mass", &RigidBody::mass)
      .hint("Mass of the body; heavier bodies push lighter ones more.")
      .field("linearDamping", &RigidBody::linearDamping)
      .hint("Slows the body's movement over time (0: no slowing).")
      .field("angularDamping", &RigidBody::angularDamping)
      .hint("Slows the body's turning over time (0: no slowing).")
      .field("useGravity", &RigidBody::useGravity)
      .hint("The world's gravity pulls the body.")
      .field("kinematic", &RigidBody::kinematic)
      .hint("Moved only by code and animation, not by forces or collisions.")
      .field("locks", &RigidBody::locks)
      .hint("Axes along or about which the body may not move or turn.")
      .method("apply", &RigidBody::apply);
  // trigger and apply belong to the base class Collider, so each collider's chain names them again
  // beside the fields of its own shape.
  r.component<BoxCollider>()
      .field("trigger", &Collider::trigger)
      .hint("Reports what enters it without blocking anything.")
      .field("centre", &BoxCollider::centre)
      .hint("Centre of the box in the object's own space.")
      .field("size", &BoxCollider::size)
      .hint("Size of the box along each axis, in the object's own space.")
      .method("apply", &Collider::apply);
  r.component<SphereCollider>()
      .field("trigger", &Collider::trigger)
      .hint("Reports what enters it without blocking anything.")
      .field("centre", &SphereCollider::centre)
      .hint("Centre of the sphere in the object's own space.")
      .field("radius", &SphereCollider::radius)
      .hint("Radius of the sphere.")
      .method("apply", &Collider::apply);
  // Height includes the round ends: radius 0.5 and height 2 leave a straight part of 2 - 2 * 0.5 =
  // 1.
  r.component<CapsuleCollider>()
      .field("trigger", &Collider::trigger)
      .hint("Reports what enters it without blocking anything.")
      .field("centre", &CapsuleCollider::centre)
      .hint("Centre of the capsule in the object's own space.")
      .field("radius", &CapsuleCollider::radius)
      .hint("Radius of the capsule's round ends and body.")
      .field("height", &CapsuleCollider::height)
      .hint("Full height of the capsule, ends included.")
      .field("direction", &CapsuleCollider::direction)
      .hint("Axis the capsule lies along: 0 x, 1 y, 2 z.")
      .method("apply", &Collider::apply);
  r.component<MeshCollider>()
      .field("trigger", &Collider::trigger)
      .hint("Reports what enters it without blocking anything.")
      .field("convex", &MeshCollider::convex)
      .hint("Collide with the mesh's convex hull instead of its exact shape.")
      .method("apply", &Collider::apply);
  // The limits are in degrees, the same unit in which PhysicsWorld::jointAngle reports the current
  // angle.
  r.component<HingeJoint>()
      .field("connectedBody", &HingeJoint::connectedBody)
      .hint("The body this one is hinged to; empty: a fixed point in the world.")
      .field("anchor", &HingeJoint::anchor)
      .hint("The hinge's point, in the object's own space.")
      .field("axis", &HingeJoint::axis)
      .hint("The axis the body turns about, in the object's own space.")
      .field("useLimits", &HingeJoint::useLimits)
      .hint("Keep the hinge's angle between the limits below.")
      .field("minAngle", &HingeJoint::minAngle)
      .hint("Lowest hinge angle in degrees.")
      .field("maxAngle", &HingeJoint::maxAngle)
      .hint("Highest hinge angle in degrees.")
      .method("apply", &HingeJoint::apply);
}

}  // namespace sky
