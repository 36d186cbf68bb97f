/*
 * Forwards a collider's life cycle and edits to the runtime's PhysicsWorld, and describes each
 * kind of collider as a ColliderShape for that world to build. When the runtime has no
 * PhysicsWorld, enabling, disabling and apply() do nothing and attachedBody() gives nullptr.
 */
#include "platform/physics/Collider.h"

#include "platform/core/MeshSource.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"

namespace sky {
namespace {
PhysicsWorld* worldOf(const Component& c) { return PhysicsWorld::of(c.object().runtime()); }
}  // namespace

void Collider::onEnabled() {
  if (PhysicsWorld* w = worldOf(*this)) w->colliderEnabled(*this);
}

void Collider::onDisabled() {
  if (PhysicsWorld* w = worldOf(*this)) w->colliderDisabled(*this);
}

void Collider::apply() {
  if (PhysicsWorld* w = worldOf(*this)) w->colliderApply(*this);
}

RigidBody* Collider::attachedBody() const {
  PhysicsWorld* w = worldOf(*this);
  return w ? w->colliderBody(*this) : nullptr;
}

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.centre = centre;
  s.size = size;
  return s;
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.centre = centre;
  s.radius = radius;
  return s;
}

ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.centre = centre;
  s.radius = radius;
  s.height = height;
  s.axis = direction;
  return s;
}

// Takes the mesh of the first living MeshSource in component order. With none, `mesh` stays null,
// and the world logs a warning and builds no geometry.
ColliderShape MeshCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Mesh;
  s.convex = convex;
  for (auto& c : object().allComponents())
    if (auto* source = dynamic_cast<const MeshSource*>(c.get()); source && c->alive()) {
      s.mesh = source->meshData();
      break;
    }
  return s;
}

}  // namespace sky
