// The physics world's state and its steps (Bullet inside); internal to the physics module.
#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include "BulletMath.h"
#include "InOrder.h"
#include "PairSet.h"
#include "PhysicsRecords.h"
#include "platform/core/Contact.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"

namespace sky {

struct PhysicsWorld::Impl {
  // Bullet's default pools hold 4,096 contact manifolds and 4,096 collision algorithms, built up front:
  // 2-3 ms of every start-up, for levels that touch a few hundred pairs at most. Past a pool Bullet
  // allocates each further one on its own, so a crowded world behaves the same.
  static btDefaultCollisionConstructionInfo smallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }

  explicit Impl(Runtime& rt) : runtime(rt) {
    world.setGravity(bt(defaultGravity));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Only moving objects' bounds are refreshed by the step; everything moved by hand refreshes its own.
    world.setForceUpdateAllAabbs(false);
  }
  ~Impl() {
    for (auto& [k, j] : joints)
      if (j->constraint) world.removeConstraint(j->constraint.get());
    for (auto& [k, b] : bodies) world.removeRigidBody(b->body.get());
    for (auto& [k, c] : colliders)
      if (c->object) world.removeCollisionObject(c->object.get());
  }

  Runtime& runtime;
  btDefaultCollisionConfiguration config{smallPools()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  SameBodyFilter filter;

  SharedShapes sharedShapes;  // before the records, so it outlives every shape they hold
  std::unordered_map<const RigidBody*, std::unique_ptr<BodyRec>> bodies;
  std::unordered_map<const Collider*, std::unique_ptr<ColliderRec>> colliders;
  std::unordered_map<const HingeJoint*, std::unique_ptr<JointRec>> joints;
  // Creation order, so a run does not depend on pointer values.
  InOrder<BodyRec> bodyOrder;
  InOrder<ColliderRec> colliderOrder;
  InOrder<JointRec> jointOrder;
  uint64_t nextId = 1;
  bool structureDirty = false;
  // Bodies asleep after the last step, or more: only the step puts bodies to sleep. While none
  // sleeps, nothing needs waking.
  size_t asleep = 0;

  struct Touch {
    PairKey key;
    ColliderRec* a;
    ColliderRec* b;
    btVector3 point, normal;  // normal from b towards a
  };
  std::vector<Touch> touches;  // pairs that began touching this step, by key
  PairSet lastPairs, pairs;

  BodyRec* body(const RigidBody& b) const;
  ColliderRec* collider(const Collider& c) const;

  BodyRec* findOwner(const Collider& c) const;

  void removeObject(ColliderRec& c);

  // ---- sleeping ----------------------------------------------------------------------------

  struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (o->getUserIndex() == BodyObject && !o->isActive()) o->activate(true);
      return true;
    }
  };
  // Wakes the bodies whose bounds touch `o`'s: something they may rest on or sit in has changed.
  void wakeAround(const btCollisionObject& o);
  // Also restarts its count towards sleep: a body the game keeps moving stays awake.
  void wake(BodyRec& b);

  // ---- structure ---------------------------------------------------------------------------

  void resolve();

  void buildCollider(ColliderRec& c);

  // Mass, flags, damping, gravity and locks; the body must be out of the world.
  void applySettings(BodyRec& b);

  void addToWorld(BodyRec& b);

  void rebuildBody(BodyRec& b);

  void placeTrigger(BodyRec& b, ColliderRec& c, const btTransform& bodyPose, bool recomputeLocal);

  void buildJoint(JointRec& j);

  void dropJointsOf(BodyRec& b);

  // ---- transforms --------------------------------------------------------------------------

  // Bodies whose transform was set since the last sync go there (velocity kept).
  void teleportBodies();

  void moveFromTransforms();

  void writeBack();

  void sync();

  // ---- contacts ----------------------------------------------------------------------------

  ColliderRec* colliderOf(const btCollisionObject* o, int index) const;

  // This step's touching pairs go to `pairs`; those that did not touch in the last step, each with its
  // first touching point in manifold order, go to `touches`, ordered by pair so delivery is deterministic.
  void collectTouches();

  Vector3 velocityOf(const ColliderRec& c) const;

  struct Event {
    Ref<Collider> a, b;
    bool trigger;
    Vector3 point, normal, relative;
  };

  void deliverTo(SceneObject& target, const Event& e, Collider& other, const Contact& contact);

  // Tells `self`'s object (and its body's object, when that is another one) about `other`.
  void deliverSide(const Event& e, bool selfIsA);

  void react();

  // ---- sweeps ------------------------------------------------------------------------------

  struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(int self, bool triggers)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), self(self), triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      if (proxy->m_collisionFilterGroup == 0) return false;
      if (o->getUserIndex2() == self) return false;
      if (!triggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
      return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      if (r.m_hitFraction < m_closestHitFraction)
        child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
      return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    int self;
    bool triggers;
    int child = -1;
  };

  // The member of a hit compound nearest the hit point, when the sweep did not say which.
  int nearestChild(const btCollisionObject* o, const btVector3& point) const;
};

// ---- PhysicsWorld ----------------------------------------------------------------------------

}  // namespace sky
