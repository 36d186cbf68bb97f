#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"

namespace sky {
namespace {

btVector3 bt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 sk(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
btQuaternion bt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion sk(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
btTransform poseOf(const Transform& t) { return btTransform(bt(t.rotation()), bt(t.position())); }

// Pairs closer than this count as touching; manifolds keep points a little beyond contact.
constexpr btScalar kTouching = 0.01f;

// Broadphase groups: who may pair with whom.
enum Group : int {
  DynamicSolid = 1,
  KinematicSolid = 2,
  StaticSolid = 4,
  BodyTrigger = 8,
  StaticTrigger = 16,
  AnyGroup = 31,
};
int maskOf(int group) {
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

struct Geometry {
  std::unique_ptr<btTriangleMesh> triangles;  // the mesh shape points into it
  std::unique_ptr<btCollisionShape> shape;
};

float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Builds the Bullet shape of a collider with the object's scale baked in; `offset` gets the centre.
std::shared_ptr<Geometry> buildGeometry(const ColliderShape& s, const Vector3& scale, bool convexOnly,
                                        btTransform& offset, const std::string& who) {
  auto g = std::make_shared<Geometry>();
  offset.setIdentity();
  offset.setOrigin(bt(Vector3::scale(s.centre, scale)));
  const float tiny = 1e-4f;
  switch (s.kind) {
    case ColliderShape::Kind::Box: {
      Vector3 half = Vector3::scale(s.size, scale) * 0.5f;
      g->shape = std::make_unique<btBoxShape>(
          btVector3(std::max(std::fabs(half.x), tiny), std::max(std::fabs(half.y), tiny), std::max(std::fabs(half.z), tiny)));
      break;
    }
    case ColliderShape::Kind::Sphere: {
      float r = std::fabs(s.radius) * maxAbs(maxAbs(scale.x, scale.y), scale.z);
      g->shape = std::make_unique<btSphereShape>(std::max(r, tiny));
      break;
    }
    case ColliderShape::Kind::Capsule: {
      int a = std::clamp(s.axis, 0, 2);
      float r = std::fabs(s.radius) * maxAbs(scale[(a + 1) % 3], scale[(a + 2) % 3]);
      r = std::max(r, tiny);
      float h = std::max(std::fabs(s.height * scale[a]) - 2 * r, 0.0f);
      if (a == 0) g->shape = std::make_unique<btCapsuleShapeX>(r, h);
      else if (a == 1) g->shape = std::make_unique<btCapsuleShape>(r, h);
      else g->shape = std::make_unique<btCapsuleShapeZ>(r, h);
      break;
    }
    case ColliderShape::Kind::Mesh: {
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
        g->triangles = std::make_unique<btTriangleMesh>();
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3)
          g->triangles->addTriangle(vertex(m->indices[i]), vertex(m->indices[i + 1]), vertex(m->indices[i + 2]));
        g->shape = std::make_unique<btBvhTriangleMeshShape>(g->triangles.get(), true);
      }
      break;
    }
  }
  return g;
}

}  // namespace

struct BodyRec;

struct ColliderRec {
  Collider* comp;
  uint64_t id;
  BodyRec* owner = nullptr;
  bool isTrigger = false;
  bool dirty = true;  // geometry to rebuild
  std::shared_ptr<Geometry> geometry;
  std::unique_ptr<btCollisionObject> object;  // static solids and every trigger
  btTransform offset = btTransform::getIdentity();  // centre, in the object's frame
  btTransform local = btTransform::getIdentity();   // in the owner's frame
  uint64_t stamp = 0;
};

struct BodyRec {
  RigidBody* comp;
  uint64_t id;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<ColliderRec*> solids, triggers;  // members, from the last resolve
  std::vector<ColliderRec*> children;          // compound child i
  std::vector<ColliderRec*> offObject;         // members on other objects (children of the body's object)
  std::vector<std::shared_ptr<Geometry>> keep;  // shapes the compound points at
  bool dirty = true;
  bool builtKinematic = false;
  bool moved = false;  // teleported this sync
  uint64_t stamp = 0;
  int group() const {
    if (children.empty()) return 0;
    return comp->kinematic ? KinematicSolid : DynamicSolid;
  }
};

struct JointRec {
  HingeJoint* comp;
  std::unique_ptr<btHingeConstraint> constraint;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;
  bool dirty = true;
};

struct PhysicsWorld::Impl {
  explicit Impl(Runtime& rt) : runtime(rt) {
    world.setGravity(bt(defaultGravity));
    world.getPairCache()->setOverlapFilterCallback(&filter);
  }
  ~Impl() {
    for (auto& [k, j] : joints)
      if (j->constraint) world.removeConstraint(j->constraint.get());
    for (auto& [k, b] : bodies) world.removeRigidBody(b->body.get());
    for (auto& [k, c] : colliders)
      if (c->object) world.removeCollisionObject(c->object.get());
  }

  Runtime& runtime;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  SameBodyFilter filter;

  std::unordered_map<const RigidBody*, std::unique_ptr<BodyRec>> bodies;
  std::unordered_map<const Collider*, std::unique_ptr<ColliderRec>> colliders;
  std::unordered_map<const HingeJoint*, std::unique_ptr<JointRec>> joints;
  // Creation order, so a run does not depend on pointer values.
  std::vector<BodyRec*> bodyOrder;
  std::vector<ColliderRec*> colliderOrder;
  std::vector<JointRec*> jointOrder;
  uint64_t nextId = 1;
  bool structureDirty = false;

  struct Pair {
    uint64_t a, b;
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
  };
  struct Touch {
    Pair key;
    ColliderRec* a;
    ColliderRec* b;
    btVector3 point, normal;  // normal from b towards a
  };
  std::vector<Touch> touches;
  std::vector<Pair> lastPairs, pairs;

  BodyRec* body(const RigidBody& b) const {
    auto it = bodies.find(&b);
    return it == bodies.end() ? nullptr : it->second.get();
  }
  ColliderRec* collider(const Collider& c) const {
    auto it = colliders.find(&c);
    return it == colliders.end() ? nullptr : it->second.get();
  }

  BodyRec* findOwner(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
      for (RigidBody* rb : t->object().components<RigidBody>())
        if (BodyRec* b = body(*rb)) return b;
    return nullptr;
  }

  void removeObject(ColliderRec& c) {
    if (!c.object) return;
    world.removeCollisionObject(c.object.get());
    c.object.reset();
  }

  // ---- structure ---------------------------------------------------------------------------

  void resolve() {
    structureDirty = false;
    std::unordered_map<BodyRec*, std::pair<std::vector<ColliderRec*>, std::vector<ColliderRec*>>> before;
    for (BodyRec* b : bodyOrder) {
      before[b] = {std::move(b->solids), std::move(b->triggers)};
      b->solids.clear();
      b->triggers.clear();
      b->offObject.clear();
    }
    for (ColliderRec* c : colliderOrder) {
      BodyRec* o = findOwner(*c->comp);
      if (o != c->owner || c->isTrigger != c->comp->trigger) {
        removeObject(*c);
        c->owner = o;
        c->isTrigger = c->comp->trigger;
        c->dirty = true;
      }
      if (!o) continue;
      (c->isTrigger ? o->triggers : o->solids).push_back(c);
      if (&c->comp->object() != &o->comp->object()) o->offObject.push_back(c);
    }
    for (BodyRec* b : bodyOrder) {
      auto& [solids, triggers] = before[b];
      if (solids != b->solids || triggers != b->triggers) b->dirty = true;
    }
  }

  void buildCollider(ColliderRec& c) {
    c.dirty = false;
    removeObject(c);
    Transform& t = c.comp->transform();
    bool convexOnly = c.owner && !c.owner->comp->kinematic;
    c.geometry = buildGeometry(c.comp->shape(), t.lossyScale(), convexOnly, c.offset, c.comp->describe());
    c.stamp = t.changeStamp();
    if (c.owner) c.owner->dirty = true;
    if (!c.geometry || (c.owner && !c.isTrigger)) return;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c.geometry->shape.get());
    int flags = c.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setUserPointer(&c);
    obj->setUserIndex(ColliderObject);
    obj->setUserIndex2(c.owner ? static_cast<int>(c.owner->id) : 0);
    obj->forceActivationState(DISABLE_DEACTIVATION);
    if (c.owner) {
      btTransform bodyPose = c.owner->body->getWorldTransform();
      c.local = bodyPose.inverse() * poseOf(t) * c.offset;
      obj->setWorldTransform(bodyPose * c.local);
    } else {
      obj->setWorldTransform(poseOf(t) * c.offset);
    }
    int group = c.isTrigger ? (c.owner ? BodyTrigger : StaticTrigger) : StaticSolid;
    c.object = std::move(obj);
    world.addCollisionObject(c.object.get(), group, maskOf(group));
  }

  // Mass, flags, damping, gravity and locks; the body must be out of the world.
  void applySettings(BodyRec& b) {
    RigidBody& rb = *b.comp;
    btRigidBody& body = *b.body;
    bool kin = rb.kinematic;
    btScalar m = kin ? 0 : std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kin) {
      if (!b.children.empty()) b.compound->calculateLocalInertia(m, inertia);
      else inertia = btVector3(1, 1, 1) * (m * 0.1f);
    }
    body.setMassProps(m, inertia);
    body.updateInertiaTensor();
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.forceActivationState(DISABLE_DEACTIVATION);
    body.setDamping(std::clamp(rb.linearDamping, 0.0f, 1.0f), std::clamp(rb.angularDamping, 0.0f, 1.0f));
    if (rb.useGravity && !kin) {
      body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(world.getGravity());
    } else {
      body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body.setGravity(btVector3(0, 0, 0));
    }
    MotionLocks l = rb.locks;
    btVector3 lin(locked(l, MotionLocks::PositionX) ? 0 : 1, locked(l, MotionLocks::PositionY) ? 0 : 1,
                  locked(l, MotionLocks::PositionZ) ? 0 : 1);
    btVector3 ang(locked(l, MotionLocks::RotationX) ? 0 : 1, locked(l, MotionLocks::RotationY) ? 0 : 1,
                  locked(l, MotionLocks::RotationZ) ? 0 : 1);
    body.setLinearFactor(lin);
    body.setAngularFactor(ang);
    body.setLinearVelocity(body.getLinearVelocity() * lin);
    body.setAngularVelocity(body.getAngularVelocity() * ang);
    if (kin != b.builtKinematic) {
      // Mesh colliders collide as hulls on dynamic bodies only.
      b.builtKinematic = kin;
      for (ColliderRec* c : b.solids) c->dirty = true;
      b.dirty = true;
    }
  }

  void addToWorld(BodyRec& b) {
    int g = b.group();
    world.addRigidBody(b.body.get(), g, maskOf(g));
  }

  void rebuildBody(BodyRec& b) {
    b.dirty = false;
    world.removeRigidBody(b.body.get());
    btTransform bodyPose = b.body->getWorldTransform();
    btTransform inv = bodyPose.inverse();
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    b.children.clear();
    std::vector<std::shared_ptr<Geometry>> keep;
    for (ColliderRec* c : b.solids) {
      if (!c->geometry) continue;
      c->local = inv * poseOf(c->comp->transform()) * c->offset;
      compound->addChildShape(c->local, c->geometry->shape.get());
      b.children.push_back(c);
      keep.push_back(c->geometry);
    }
    for (ColliderRec* c : b.triggers) placeTrigger(b, *c, bodyPose, true);
    b.body->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(&b.empty) : compound.get());
    b.compound = std::move(compound);
    b.keep = std::move(keep);
    applySettings(b);
    addToWorld(b);
  }

  void placeTrigger(BodyRec& b, ColliderRec& c, const btTransform& bodyPose, bool recomputeLocal) {
    if (!c.object) return;
    if (recomputeLocal) c.local = bodyPose.inverse() * poseOf(c.comp->transform()) * c.offset;
    c.object->setWorldTransform(bodyPose * c.local);
    world.updateSingleAabb(c.object.get());
  }

  void buildJoint(JointRec& j) {
    if (j.constraint) {
      world.removeConstraint(j.constraint.get());
      j.constraint.reset();
    }
    j.a = j.b = nullptr;
    HingeJoint& h = *j.comp;
    RigidBody* own = h.object().component<RigidBody>();
    BodyRec* a = own ? body(*own) : nullptr;
    RigidBody* other = h.connectedBody.tryGet();
    BodyRec* b = other ? body(*other) : nullptr;
    if (!a || (!h.connectedBody.empty() && !b)) return;  // waits until its bodies are there
    j.dirty = false;
    btVector3 pivotA = bt(Vector3::scale(h.anchor, h.transform().lossyScale()));
    btVector3 axisA = bt(h.axis.normalized());
    if (axisA.length2() == 0) axisA = btVector3(1, 0, 0);
    if (b) {
      btTransform pa = a->body->getWorldTransform(), pb = b->body->getWorldTransform();
      btVector3 pivotB = pb.inverse() * (pa * pivotA);
      btVector3 axisB = pb.getBasis().transpose() * (pa.getBasis() * axisA);
      j.constraint = std::make_unique<btHingeConstraint>(*a->body, *b->body, pivotA, pivotB, axisA, axisB);
    } else {
      j.constraint = std::make_unique<btHingeConstraint>(*a->body, pivotA, axisA);
    }
    if (h.useLimits)
      j.constraint->setLimit(h.minAngle * Mathf::Deg2Rad, h.maxAngle * Mathf::Deg2Rad);
    j.a = a;
    j.b = b;
    world.addConstraint(j.constraint.get(), true);
  }

  void dropJointsOf(BodyRec& b) {
    for (JointRec* j : jointOrder)
      if (j->a == &b || j->b == &b) {
        if (j->constraint) world.removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->a = j->b = nullptr;
        j->dirty = true;
      }
  }

  // ---- transforms --------------------------------------------------------------------------

  // Bodies whose transform was set since the last sync go there (velocity kept).
  void teleportBodies() {
    for (BodyRec* b : bodyOrder) {
      Transform& t = b->comp->transform();
      if (t.changeStamp() == b->stamp) continue;
      b->stamp = t.changeStamp();
      btTransform p = poseOf(t);
      if (b->comp->kinematic) b->body->setWorldTransform(p);  // the step derives its velocity from the move
      else b->body->setCenterOfMassTransform(p);
      b->moved = true;
    }
  }

  void moveFromTransforms() {
    for (BodyRec* b : bodyOrder) {
      bool moved = b->moved;
      b->moved = false;
      bool reshaped = false;
      for (ColliderRec* c : b->offObject) {
        uint64_t s = c->comp->transform().changeStamp();
        if (s == c->stamp) continue;
        c->stamp = s;
        btTransform local = b->body->getWorldTransform().inverse() * poseOf(c->comp->transform()) * c->offset;
        c->local = local;
        if (!c->isTrigger) {
          auto it = std::find(b->children.begin(), b->children.end(), c);
          if (it != b->children.end()) {
            b->compound->updateChildTransform(static_cast<int>(it - b->children.begin()), local, false);
            reshaped = true;
          }
        }
        moved = true;
      }
      if (reshaped) b->compound->recalculateLocalAabb();
      if (!moved) continue;
      world.updateSingleAabb(b->body.get());
      const btTransform& bp = b->body->getWorldTransform();
      for (ColliderRec* c : b->triggers) placeTrigger(*b, *c, bp, false);
    }
    for (ColliderRec* c : colliderOrder) {
      if (c->owner || !c->object) continue;
      uint64_t s = c->comp->transform().changeStamp();
      if (s == c->stamp) continue;
      c->stamp = s;
      c->object->setWorldTransform(poseOf(c->comp->transform()) * c->offset);
      world.updateSingleAabb(c->object.get());
    }
  }

  void writeBack() {
    for (BodyRec* b : bodyOrder) {
      if (b->comp->kinematic) continue;
      const btTransform& p = b->body->getWorldTransform();
      Transform& t = b->comp->transform();
      t.setPositionAndRotation(sk(p.getOrigin()), sk(p.getRotation()));
      b->stamp = t.changeStamp();
      // Members on child objects moved with the body, not relative to it.
      for (ColliderRec* c : b->offObject) c->stamp = c->comp->transform().changeStamp();
      for (ColliderRec* c : b->triggers) placeTrigger(*b, *c, p, false);
    }
  }

  void sync() {
    if (structureDirty) resolve();
    teleportBodies();
    for (ColliderRec* c : colliderOrder)
      if (c->dirty) buildCollider(*c);
    for (BodyRec* b : bodyOrder)
      if (b->dirty) rebuildBody(*b);
    for (JointRec* j : jointOrder)
      if (j->dirty) buildJoint(*j);
    moveFromTransforms();
  }

  // ---- contacts ----------------------------------------------------------------------------

  ColliderRec* colliderOf(const btCollisionObject* o, int index) const {
    if (o->getUserIndex() == ColliderObject) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() != BodyObject) return nullptr;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->children.empty()) return nullptr;
    if (index < 0 || index >= static_cast<int>(b->children.size())) index = 0;
    return b->children[static_cast<size_t>(index)];
  }

  void collectTouches() {
    touches.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (pt.getDistance() >= kTouching) continue;
        ColliderRec* a = colliderOf(m->getBody0(), pt.m_index0);
        ColliderRec* b = colliderOf(m->getBody1(), pt.m_index1);
        if (!a || !b || a == b) continue;
        btVector3 normal = pt.m_normalWorldOnB;
        if (a->id > b->id) {
          std::swap(a, b);
          normal = -normal;
        }
        touches.push_back({{a->id, b->id}, a, b, pt.getPositionWorldOnB(), normal});
      }
    }
    std::stable_sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
    touches.erase(std::unique(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                  touches.end());
  }

  Vector3 velocityOf(const ColliderRec& c) const {
    return c.owner ? sk(c.owner->body->getLinearVelocity()) : Vector3{};
  }

  struct Event {
    Ref<Collider> a, b;
    bool trigger;
    Vector3 point, normal, relative;
  };

  void deliverTo(SceneObject& target, const Event& e, Collider& other, const Contact& contact) {
    std::vector<Ref<Component>> comps;
    for (auto& c : target.allComponents()) comps.emplace_back(c.get());
    for (auto& r : comps) {
      Component* c = r.tryGet();
      if (!c || !c->activeAndEnabled() || !e.a || !e.b) continue;
      if (runtime.authoring() && !c->runsInAuthoring()) continue;
      if (e.trigger) runtime.guarded(c, "onTriggerEnter", [&] { c->onTriggerEnter(contact); });
      else runtime.guarded(c, "onCollisionEnter", [&] { c->onCollisionEnter(contact); });
    }
    (void)other;
  }

  // Tells `self`'s object (and its body's object, when that is another one) about `other`.
  void deliverSide(const Event& e, bool selfIsA) {
    Collider* self = (selfIsA ? e.a : e.b).tryGet();
    Collider* other = (selfIsA ? e.b : e.a).tryGet();
    if (!self || !other) return;
    ColliderRec* orec = collider(*other);
    ColliderRec* srec = collider(*self);
    Contact contact;
    contact.collider = other;
    contact.object = &other->object();
    contact.body = orec && orec->owner ? orec->owner->comp : nullptr;
    contact.point = e.point;
    contact.normal = selfIsA ? e.normal : -e.normal;
    contact.relativeVelocity = selfIsA ? e.relative : -e.relative;
    Ref<SceneObject> bodyObject;
    if (srec && srec->owner && &srec->owner->comp->object() != &self->object()) bodyObject = &srec->owner->comp->object();
    deliverTo(self->object(), e, *other, contact);
    if (SceneObject* bo = bodyObject.tryGet(); bo && e.a && e.b) deliverTo(*bo, e, *other, contact);
  }

  void react() {
    collectTouches();
    pairs.clear();
    std::vector<Event> events;
    for (const Touch& t : touches) {
      pairs.push_back(t.key);
      if (std::binary_search(lastPairs.begin(), lastPairs.end(), t.key)) continue;
      events.push_back({Ref<Collider>(t.a->comp), Ref<Collider>(t.b->comp), t.a->isTrigger || t.b->isTrigger,
                        sk(t.point), sk(t.normal), velocityOf(*t.a) - velocityOf(*t.b)});
    }
    std::swap(lastPairs, pairs);
    // Reactions may create and destroy anything from here on.
    for (const Event& e : events) {
      deliverSide(e, true);
      deliverSide(e, false);
    }
  }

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
  int nearestChild(const btCollisionObject* o, const btVector3& point) const {
    if (o->getUserIndex() != BodyObject) return -1;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    int best = -1;
    btScalar bestD = BT_LARGE_FLOAT;
    for (int i = 0; i < static_cast<int>(b->children.size()); ++i) {
      btVector3 lo, hi;
      b->compound->getChildShape(i)->getAabb(o->getWorldTransform() * b->compound->getChildTransform(i), lo, hi);
      btVector3 q = point;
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
};

// ---- PhysicsWorld ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& rt) : impl_(std::make_unique<Impl>(rt)), runtime_(rt) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::of(const Runtime& rt) { return rt.service<PhysicsWorld>(); }

Vector3 PhysicsWorld::gravity() const { return sk(impl_->world.getGravity()); }
void PhysicsWorld::setGravity(const Vector3& g) { impl_->world.setGravity(bt(g)); }

void PhysicsWorld::sync() { impl_->sync(); }

void PhysicsWorld::physicsStep(float step) {
  impl_->sync();
  impl_->world.stepSimulation(step, 0);  // exactly one step of `step`, no substeps
  impl_->writeBack();
  impl_->react();
}

std::optional<SweepHit> PhysicsWorld::sweep(const RigidBody& rb, const Vector3& direction, float maxDistance) {
  Impl& m = *impl_;
  m.sync();
  BodyRec* b = m.body(rb);
  Vector3 dir = direction.normalized();
  if (!b || maxDistance <= 0 || dir.lengthSquared() == 0) return std::nullopt;
  const btTransform& bodyPose = b->body->getWorldTransform();
  btVector3 travel = bt(dir * maxDistance);
  btScalar bestFraction = 2;
  const btCollisionObject* bestObject = nullptr;
  btVector3 bestPoint(0, 0, 0), bestNormal(0, 0, 0);
  int bestChild = -1;
  for (ColliderRec* c : b->children) {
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
    if (bestChild < 0 || bestChild >= static_cast<int>(hb->children.size()))
      bestChild = m.nearestChild(bestObject, bestPoint);
  }
  ColliderRec* hit = m.colliderOf(bestObject, bestChild);
  if (!hit) return std::nullopt;
  SweepHit h;
  h.distance = static_cast<float>(bestFraction) * maxDistance;
  h.point = sk(bestPoint);
  h.normal = sk(bestNormal).normalized();
  h.collider = hit->comp;
  h.object = &hit->comp->object();
  h.tag = h.object->tag();
  return h;
}

// ---- bodies ----------------------------------------------------------------------------------

void PhysicsWorld::bodyEnabled(RigidBody& rb) {
  Impl& m = *impl_;
  if (m.body(rb)) return;
  auto rec = std::make_unique<BodyRec>();
  BodyRec& b = *rec;
  b.comp = &rb;
  b.id = m.nextId++;
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &b.empty);
  info.m_startWorldTransform = poseOf(rb.transform());
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b);
  b.body->setUserIndex(BodyObject);
  b.body->setUserIndex2(static_cast<int>(b.id));
  b.stamp = rb.transform().changeStamp();
  b.builtKinematic = rb.kinematic;
  m.bodies.emplace(&rb, std::move(rec));
  m.bodyOrder.push_back(&b);
  m.applySettings(b);
  b.body->setLinearVelocity(bt(rb.velocity_) * b.body->getLinearFactor());
  b.body->setAngularVelocity(bt(rb.angularVelocity_) * b.body->getAngularFactor());
  m.addToWorld(b);
  b.dirty = true;
  m.structureDirty = true;
  for (JointRec* j : m.jointOrder) j->dirty = j->dirty || !j->constraint;
}

void PhysicsWorld::bodyDisabled(RigidBody& rb) {
  Impl& m = *impl_;
  BodyRec* b = m.body(rb);
  if (!b) return;
  rb.velocity_ = sk(b->body->getLinearVelocity());
  rb.angularVelocity_ = sk(b->body->getAngularVelocity());
  m.dropJointsOf(*b);
  for (ColliderRec* c : m.colliderOrder)
    if (c->owner == b) {
      m.removeObject(*c);
      c->owner = nullptr;
      c->dirty = true;
    }
  m.world.removeRigidBody(b->body.get());
  std::erase(m.bodyOrder, b);
  m.bodies.erase(&rb);
  m.structureDirty = true;
}

void PhysicsWorld::bodyApply(RigidBody& rb) {
  Impl& m = *impl_;
  BodyRec* b = m.body(rb);
  if (!b) return;
  m.world.removeRigidBody(b->body.get());
  m.applySettings(*b);
  m.addToWorld(*b);
}

Vector3 PhysicsWorld::bodyVelocity(const RigidBody& rb) const {
  BodyRec* b = impl_->body(rb);
  return b ? sk(b->body->getLinearVelocity()) : rb.velocity_;
}

void PhysicsWorld::setBodyVelocity(RigidBody& rb, const Vector3& v) {
  if (BodyRec* b = impl_->body(rb)) b->body->setLinearVelocity(bt(v) * b->body->getLinearFactor());
  else rb.velocity_ = v;
}

Vector3 PhysicsWorld::bodyAngularVelocity(const RigidBody& rb) const {
  BodyRec* b = impl_->body(rb);
  return b ? sk(b->body->getAngularVelocity()) : rb.angularVelocity_;
}

void PhysicsWorld::setBodyAngularVelocity(RigidBody& rb, const Vector3& w) {
  if (BodyRec* b = impl_->body(rb)) b->body->setAngularVelocity(bt(w) * b->body->getAngularFactor());
  else rb.angularVelocity_ = w;
}

void PhysicsWorld::bodyImpulse(RigidBody& rb, const Vector3& impulse) {
  if (BodyRec* b = impl_->body(rb)) b->body->applyCentralImpulse(bt(impulse));
  else if (!rb.kinematic) rb.velocity_ += impulse / std::max(rb.mass, 1e-4f);
}

// ---- colliders -------------------------------------------------------------------------------

void PhysicsWorld::colliderEnabled(Collider& c) {
  Impl& m = *impl_;
  if (m.collider(c)) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->comp = &c;
  rec->id = m.nextId++;
  rec->isTrigger = c.trigger;
  m.colliderOrder.push_back(rec.get());
  m.colliders.emplace(&c, std::move(rec));
  m.structureDirty = true;
}

void PhysicsWorld::colliderDisabled(Collider& c) {
  Impl& m = *impl_;
  ColliderRec* rec = m.collider(c);
  if (!rec) return;
  m.removeObject(*rec);
  if (BodyRec* o = rec->owner) {
    // The compound keeps its shapes alive until the body is rebuilt at the next sync.
    std::erase(o->solids, rec);
    std::erase(o->triggers, rec);
    std::erase(o->offObject, rec);
    std::replace(o->children.begin(), o->children.end(), rec, static_cast<ColliderRec*>(nullptr));
    o->dirty = true;
  }
  std::erase(m.colliderOrder, rec);
  m.colliders.erase(&c);
  m.structureDirty = true;
}

void PhysicsWorld::colliderApply(Collider& c) {
  if (ColliderRec* rec = impl_->collider(c)) {
    rec->dirty = true;
    impl_->structureDirty = true;
  }
}

RigidBody* PhysicsWorld::colliderBody(const Collider& c) {
  Impl& m = *impl_;
  if (m.structureDirty) m.resolve();
  ColliderRec* rec = m.collider(c);
  return rec && rec->owner ? rec->owner->comp : nullptr;
}

// ---- joints ----------------------------------------------------------------------------------

void PhysicsWorld::jointEnabled(HingeJoint& j) {
  Impl& m = *impl_;
  if (m.joints.count(&j)) return;
  auto rec = std::make_unique<JointRec>();
  rec->comp = &j;
  m.jointOrder.push_back(rec.get());
  m.joints.emplace(&j, std::move(rec));
}

void PhysicsWorld::jointDisabled(HingeJoint& j) {
  Impl& m = *impl_;
  auto it = m.joints.find(&j);
  if (it == m.joints.end()) return;
  if (it->second->constraint) m.world.removeConstraint(it->second->constraint.get());
  std::erase(m.jointOrder, it->second.get());
  m.joints.erase(it);
}

void PhysicsWorld::jointApply(HingeJoint& j) {
  auto it = impl_->joints.find(&j);
  if (it != impl_->joints.end()) it->second->dirty = true;
}

float PhysicsWorld::jointAngle(const HingeJoint& j) const {
  auto it = impl_->joints.find(&j);
  if (it == impl_->joints.end() || !it->second->constraint) return 0;
  return it->second->constraint->getHingeAngle() * Mathf::Rad2Deg;
}

}  // namespace sky
