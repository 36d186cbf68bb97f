/*
 * Turns a ColliderShape and its object's scale into Bullet geometry, and estimates a body's
 * inertia from its shape's bounds. The scale goes into the dimensions, so callers place the result
 * with an unscaled pose times `offset`. Boxes, spheres and capsules of equal final size share one
 * Geometry, held weakly in `shared` and gone with its last user, so a shape must not be altered
 * for one collider. Each mesh build makes its own.
 */
#include "PhysicsShapes.h"

#include <algorithm>
#include <cmath>

#include "BulletMath.h"
#include "platform/core/Log.h"

namespace sky {

namespace {

float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

}  // namespace

// Treats the shape as a solid box filling its local bounds: mass 12 and sides 2, 4, 6 give (52,
// 40, 20).
btVector3 boxInertia(const btCollisionShape& shape, btScalar mass) {
  btVector3 lo, hi;
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 l = hi - lo;
  return btVector3(l.y() * l.y() + l.z() * l.z(), l.x() * l.x() + l.z() * l.z(), l.x() * l.x() + l.y() * l.y()) *
         (mass / btScalar(12));
}

std::shared_ptr<Geometry> buildGeometry(const ColliderShape& s, const Vector3& scale, bool convexOnly,
                                        btTransform& offset, const std::string& who, SharedShapes& shared) {
  offset.setIdentity();
  offset.setOrigin(bt(Vector3::scale(s.centre, scale)));
  const float tiny = 1e-4f;
  // The one shape of this kind and size, made by `make` when there is none alive.
  auto primitive = [&shared](std::array<float, 4> key, auto make) {
    std::weak_ptr<Geometry>& slot = shared[key];
    if (auto g = slot.lock()) return g;
    auto g = std::make_shared<Geometry>();
    g->shape = make();
    slot = g;
    return g;
  };
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      Vector3 half = Vector3::scale(s.size, scale) * 0.5f;
      // A mirroring scale makes half extents negative, and a flat box has a zero one; both end up
      // positive.
      btVector3 h(std::max(std::fabs(half.x), tiny), std::max(std::fabs(half.y), tiny), std::max(std::fabs(half.z), tiny));
      return primitive({0, h.x(), h.y(), h.z()}, [&]() -> std::unique_ptr<btCollisionShape> { return std::make_unique<btBoxShape>(h); });
    }
    case ColliderShape::Kind::Sphere: {
      // A sphere cannot stretch, so the largest absolute scale counts: radius 0.5 at scale (1, -3,
      // 2) becomes 1.5.
      float r = std::max(std::fabs(s.radius) * maxAbs(maxAbs(scale.x, scale.y), scale.z), tiny);
      return primitive({1, r, 0, 0}, [&]() -> std::unique_ptr<btCollisionShape> { return std::make_unique<btSphereShape>(r); });
    }
    case ColliderShape::Kind::Capsule: {
      int a = std::clamp(s.axis, 0, 2);
      float r = std::fabs(s.radius) * maxAbs(scale[(a + 1) % 3], scale[(a + 2) % 3]);
      r = std::max(r, tiny);
      // Bullet's capsule height leaves out the caps: height 2 with radius 0.5 gives 1. A capsule
      // shorter than its caps becomes a ball.
      float h = std::max(std::fabs(s.height * scale[a]) - 2 * r, 0.0f);
      return primitive({float(2 + a), r, h, 0}, [&]() -> std::unique_ptr<btCollisionShape> {
        if (a == 0) return std::make_unique<btCapsuleShapeX>(r, h);
        if (a == 1) return std::make_unique<btCapsuleShape>(r, h);
        return std::make_unique<btCapsuleShapeZ>(r, h);
      });
    }
    case ColliderShape::Kind::Mesh: {
      auto g = std::make_shared<Geometry>();
      // Mesh vertices are scaled from the object's origin, so the centre plays no part.
      offset.setIdentity();
      const MeshData* m = s.mesh.get();
      if (!m || m->indices.size() < 3) {
        Log::warning(who + " has no mesh to collide with.");
        return nullptr;
      }
      auto vertex = [&](uint32_t i) { return bt(Vector3::scale(m->positions.at(i), scale)); };
      if (s.convex || convexOnly) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (uint32_t i : m->indices) hull->addPoint(vertex(i), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        g->shape = std::move(hull);
      } else {
        // The Bullet mesh shape only points at these triangles, so the Geometry must own both.
        g->triangles = std::make_unique<btTriangleMesh>();
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3)
          g->triangles->addTriangle(vertex(m->indices[i]), vertex(m->indices[i + 1]), vertex(m->indices[i + 2]));
        g->shape = std::make_unique<btBvhTriangleMeshShape>(g->triangles.get(), true);
      }
      return g;
    }
  }
  return nullptr;
}

}  // namespace sky
