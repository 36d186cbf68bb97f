// The Bullet shapes of colliders; internal to the physics module.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>

#include <btBulletDynamicsCommon.h>
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"

namespace sky {

struct Geometry {
  std::unique_ptr<btTriangleMesh> triangles;  // the mesh shape points into it
  std::unique_ptr<btCollisionShape> shape;
};

// The inertia a compound of the shape would give (that of its bounding box), so a body's motion does
// not depend on whether its one collider is used directly or inside a compound.
btVector3 boxInertia(const btCollisionShape& shape, btScalar mass);

// Boxes, spheres and capsules of one size share one shape: Bullet only reads a shape, and a level's
// many equal crates then keep one in the cache instead of one each.
using SharedShapes = std::map<std::array<float, 4>, std::weak_ptr<Geometry>>;

// Builds the Bullet shape of a collider with the object's scale baked in; `offset` gets the centre.
std::shared_ptr<Geometry> buildGeometry(const ColliderShape& s, const Vector3& scale, bool convexOnly,
                                        btTransform& offset, const std::string& who, SharedShapes& shared);

}  // namespace sky
