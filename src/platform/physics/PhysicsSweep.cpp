// Sweeping a body's colliders along a direction.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "PhysicsWorldImpl.h"
#include "platform/core/Log.h"
#include "platform/math/Mathf.h"

namespace sky {

// Finds the compound child whose world bounds lie closest to the point. It measures boxes, not
// surfaces, so inside overlapping bounds the first child wins.
int PhysicsWorld::Impl::nearestChild(const btCollisionObject* o, const btVector3& point) const {
  if (o->getUserIndex() != BodyObject) return -1;
  auto* b = static_cast<BodyRec*>(o->getUserPointer());
  if (!b->compound) return 0;
  int best = -1;
  btScalar bestD = BT_LARGE_FLOAT;
  for (int i = 0; i < static_cast<int>(b->children.size()); ++i) {
    btVector3 lo, hi;
    b->compound->getChildShape(i)->getAabb(o->getWorldTransform() * b->compound->getChildTransform(i), lo, hi);
    btVector3 q = point;
    // Clamping gives the nearest point of the box: x = 5 against bounds 1 to 3 becomes 3, a
    // distance of 2.
    q.setMax(lo);
    q.setMin(hi);
    btScalar d = (q - point).length2();
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// Casts the body's convex shapes one by one and keeps the nearest hit. sync() runs first so that
// pending moves and rebuilds count.
std::optional<SweepHit> PhysicsWorld::sweep(const RigidBody& rb, const Vector3& direction, float maxDistance) {
  Impl& m = *impl_;
  m.sync();
  BodyRec* b = m.body(rb);
  Vector3 dir = direction.normalized();
  if (!b || maxDistance <= 0 || dir.lengthSquared() == 0) return std::nullopt;
  const btTransform& bodyPose = b->body->getWorldTransform();
  btVector3 travel = bt(dir * maxDistance);
  // Hit fractions run from 0 to 1, so any first hit beats this.
  btScalar bestFraction = 2;
  const btCollisionObject* bestObject = nullptr;
  btVector3 bestPoint(0, 0, 0), bestNormal(0, 0, 0);
  int bestChild = -1;
  for (ColliderRec* c : b->children) {
    // Bullet sweeps convex shapes only, so triangle meshes of the moving body are left out.
    if (!c || !c->geometry->shape->isConvex()) continue;
    auto* shape = static_cast<btConvexShape*>(c->geometry->shape.get());
    btTransform from = bodyPose * c->local;
    btTransform to = from;
    to.setOrigin(from.getOrigin() + travel);
    Impl::SweepCallback cb(static_cast<int>(b->id), sweepsHitTriggers_);
    m.world.convexSweepTest(shape, from, to, cb, 0);
    if (cb.hasHit() && cb.m_closestHitFraction < bestFraction) {
      bestFraction = cb.m_closestHitFraction;
      bestObject = cb.m_hitCollisionObject;
      bestPoint = cb.m_hitPointWorld;
      bestNormal = cb.m_hitNormalWorld;
      bestChild = cb.child;
    }
  }
  if (!bestObject) return std::nullopt;
  if (bestObject->getUserIndex() == BodyObject) {
    auto* hb = static_cast<BodyRec*>(bestObject->getUserPointer());
    // Without a usable child index, the hit point decides which collider was struck.
    if (bestChild < 0 || bestChild >= static_cast<int>(hb->children.size()))
      bestChild = m.nearestChild(bestObject, bestPoint);
  }
  ColliderRec* hit = m.colliderOf(bestObject, bestChild);
  if (!hit) return std::nullopt;
  SweepHit h;
  // The fraction is of the whole travel: 0.25 with maxDistance 8 is 2.
  h.distance = static_cast<float>(bestFraction) * maxDistance;
  h.point = sk(bestPoint);
  h.normal = sk(bestNormal).normalized();
  h.collider = hit->comp;
  h.object = &hit->comp->object();
  h.tag = h.object->tag();
  return h;
}

}  // namespace sky
