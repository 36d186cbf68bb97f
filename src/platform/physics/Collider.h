// Colliders: the shapes of an object for collisions, triggers and sweeps (box, sphere, capsule, mesh).
#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/MeshData.h"
#include "platform/math/Vector3.h"

namespace sky {

class RigidBody;

/// A collider's geometry in its object's local space (before the object's scale).
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Mesh };
  Kind kind = Kind::Box;
  Vector3 centre;
  Vector3 size = Vector3::one();  ///< box
  float radius = 0.5f;            ///< sphere, capsule
  float height = 2;               ///< capsule, caps included
  int axis = 1;                   ///< capsule: 0 x, 1 y, 2 z
  std::shared_ptr<const MeshData> mesh;
  bool convex = false;            ///< mesh as its convex hull
};

/// Base of the collider shapes. It belongs to the nearest enabled RigidBody on its object or above;
/// without one it is static. Call apply() after changing authored fields.
class Collider : public Component {
 public:
  static constexpr const char* TypeName = "Collider";
  /// A trigger reports overlaps and never pushes.
  bool trigger = false;

  /// The geometry to build.
  virtual ColliderShape shape() const = 0;
  /// The body this collider belongs to, or nullptr when static.
  RigidBody* attachedBody() const;
  /// Rebuilds the simulation's copy after a change of fields.
  void apply();

  void onEnabled() override;
  void onDisabled() override;
};

/// A box of `size` around `centre`.
class BoxCollider : public Collider {
  SKY_COMPONENT(BoxCollider)

 public:
  Vector3 centre;
  Vector3 size = Vector3::one();
  ColliderShape shape() const override;
};

/// A ball of `radius` around `centre`.
class SphereCollider : public Collider {
  SKY_COMPONENT(SphereCollider)

 public:
  Vector3 centre;
  float radius = 0.5f;
  ColliderShape shape() const override;
};

/// A capsule along local axis `direction` (0 x, 1 y, 2 z); `height` includes both caps.
class CapsuleCollider : public Collider {
  SKY_COMPONENT(CapsuleCollider)

 public:
  Vector3 centre;
  float radius = 0.5f;
  float height = 2;
  int direction = 1;
  ColliderShape shape() const override;
};

/// The triangles of the object's mesh (a MeshSource component on the object), read when built.
/// On a dynamic body, or when `convex` is set, it collides as the mesh's convex hull.
class MeshCollider : public Collider {
  SKY_COMPONENT(MeshCollider)

 public:
  bool convex = false;
  ColliderShape shape() const override;
};

}  // namespace sky
