// Who may pair with whom in the broadphase, and what a Bullet object's user pointer points at.
#pragma once
#include <btBulletDynamicsCommon.h>

namespace sky {

// Broadphase groups: who may pair with whom.
enum Group : int {
  DynamicSolid = 1,
  KinematicSolid = 2,
  StaticSolid = 4,
  BodyTrigger = 8,
  StaticTrigger = 16,
  AnyGroup = 31,
};
inline int maskOf(int group) {
  switch (group) {
    case DynamicSolid: return AnyGroup;
    case KinematicSolid: return DynamicSolid | BodyTrigger | StaticTrigger;
    case StaticSolid: return DynamicSolid | BodyTrigger;
    case BodyTrigger: return AnyGroup;
    case StaticTrigger: return DynamicSolid | KinematicSolid | BodyTrigger;
    default: return 0;
  }
}

// What a Bullet object's user pointer points at.
enum Owner : int { ColliderObject = 1, BodyObject = 2 };

// Colliders of one body never pair with each other.
struct SameBodyFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    int a = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex2();
    int b = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex2();
    return a == 0 || a != b;
  }
};

}  // namespace sky
