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

// Records in creation order, removable in constant time: a removal leaves a hole that compact()
// closes later, so the order (and so every run) never depends on pointer values.
template <class R>
struct InOrder {
  std::vector<R*> items;
  size_t holes = 0;
  void add(R* r) {
    r->slot = items.size();
    items.push_back(r);
  }
  void remove(R* r) {
    items[r->slot] = nullptr;
    ++holes;
  }
  void compact() {
    if (holes * 2 <= items.size()) return;
    size_t k = 0;
    for (R* r : items)
      if (r) {
        r->slot = k;
        items[k++] = r;
      }
    items.resize(k);
    holes = 0;
  }
  struct iterator {
    R* const* p;
    R* const* end;
    void skip() {
      while (p != end && !*p) ++p;
    }
    R* operator*() const { return *p; }
    iterator& operator++() {
      ++p;
      skip();
      return *this;
    }
    bool operator!=(const iterator& o) const { return p != o.p; }
  };
  iterator begin() const {
    iterator i{items.data(), items.data() + items.size()};
    i.skip();
    return i;
  }
  iterator end() const { return {items.data() + items.size(), items.data() + items.size()}; }
};

// Collider id pairs touching in one step: open addressing, its storage reused from step to step.
struct PairKey {
  uint64_t a = 0, b = 0;
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};
class PairSet {
 public:
  void clear() {
    if (used_) std::fill(slots_.begin(), slots_.end(), PairKey{});
    used_ = 0;
  }
  bool contains(const PairKey& k) const {
    if (slots_.empty()) return false;
    for (size_t i = hash(k) & mask();; i = (i + 1) & mask()) {
      if (slots_[i] == k) return true;
      if (slots_[i].a == 0) return false;
    }
  }
  /// True when `k` was not there yet.
  bool insert(const PairKey& k) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    for (size_t i = hash(k) & mask();; i = (i + 1) & mask()) {
      if (slots_[i] == k) return false;
      if (slots_[i].a == 0) {
        slots_[i] = k;
        ++used_;
        return true;
      }
    }
  }
  void swap(PairSet& o) noexcept {
    slots_.swap(o.slots_);
    std::swap(used_, o.used_);
  }

 private:
  static size_t hash(const PairKey& k) {
    uint64_t h = k.a * 0x9E3779B97F4A7C15ull ^ (k.b + 0x7F4A7C15ull) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  size_t mask() const { return slots_.size() - 1; }
  void grow() {
    std::vector<PairKey> old;
    old.swap(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), PairKey{});
    used_ = 0;
    for (const PairKey& k : old)
      if (k.a != 0) insert(k);
  }
  std::vector<PairKey> slots_;  // size a power of two; ids start at 1, so a == 0 is empty
  size_t used_ = 0;
};

// The inertia a compound of the shape would give (that of its bounding box), so a body's motion does
// not depend on whether its one collider is used directly or inside a compound.
btVector3 boxInertia(const btCollisionShape& shape, btScalar mass) {
  btVector3 lo, hi;
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  btVector3 l = hi - lo;
  return btVector3(l.y() * l.y() + l.z() * l.z(), l.x() * l.x() + l.z() * l.z(), l.x() * l.x() + l.y() * l.y()) *
         (mass / btScalar(12));
}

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
  size_t slot = 0;
};

struct BodyRec {
  RigidBody* comp;
  uint64_t id;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;  // only for several solids, or one away from the body's origin
  btEmptyShape empty;
  std::vector<ColliderRec*> solids, triggers;  // members, from the last resolve
  std::vector<ColliderRec*> children;          // compound child i, or the one shape used directly
  std::vector<ColliderRec*> offObject;         // members on other objects (children of the body's object)
  std::vector<std::shared_ptr<Geometry>> keep;  // shapes the compound points at
  bool dirty = true;
  bool builtKinematic = false;
  bool moved = false;  // teleported this sync
  bool awake = true;   // was simulated in the last step, so its transform may have changed
  uint64_t stamp = 0;
  size_t slot = 0;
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
  size_t slot = 0;
};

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
    wakeAround(*c.object);
    world.removeCollisionObject(c.object.get());
    c.object.reset();
  }

  // ---- sleeping ----------------------------------------------------------------------------

  struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (o->getUserIndex() == BodyObject && !o->isActive()) o->activate(true);
      return true;
    }
  };
  // Wakes the bodies whose bounds touch `o`'s: something they may rest on or sit in has changed.
  void wakeAround(const btCollisionObject& o) {
    const btBroadphaseProxy* p = o.getBroadphaseHandle();
    if (!p || asleep == 0) return;
    WakeCallback cb;
    broadphase.aabbTest(p->m_aabbMin, p->m_aabbMax, cb);
  }
  // Also restarts its count towards sleep: a body the game keeps moving stays awake.
  void wake(BodyRec& b) {
    b.body->activate(true);
    b.awake = true;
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
    // A body's triggers move with it; static ones rest like any static object, so resting bodies
    // near them are not tested every step.
    obj->forceActivationState(c.owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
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
    wakeAround(*c.object);
  }

  // Mass, flags, damping, gravity and locks; the body must be out of the world.
  void applySettings(BodyRec& b) {
    RigidBody& rb = *b.comp;
    btRigidBody& body = *b.body;
    bool kin = rb.kinematic;
    btScalar m = kin ? 0 : std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kin) {
      if (!b.children.empty()) inertia = boxInertia(*body.getCollisionShape(), m);
      else inertia = btVector3(1, 1, 1) * (m * 0.1f);
    }
    body.setMassProps(m, inertia);
    body.updateInertiaTensor();
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    // Bodies moved by their transform never sleep; dynamic ones sleep once they rest, as the
    // simulation intends, and wake on contact or when the game changes them.
    if (kin) body.forceActivationState(DISABLE_DEACTIVATION);
    else if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
    b.awake = true;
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
    wakeAround(*b.body);
    world.removeRigidBody(b.body.get());
    btTransform bodyPose = b.body->getWorldTransform();
    btTransform inv = bodyPose.inverse();
    b.children.clear();
    std::vector<std::shared_ptr<Geometry>> keep;
    for (ColliderRec* c : b.solids) {
      if (!c->geometry) continue;
      c->local = inv * poseOf(c->comp->transform()) * c->offset;
      b.children.push_back(c);
      keep.push_back(c->geometry);
    }
    // One collider on the body's own object, centred: its shape is the body's shape. Anything else
    // needs a compound to place the shapes.
    ColliderRec* only = b.children.size() == 1 ? b.children[0] : nullptr;
    bool direct = only && &only->comp->object() == &b.comp->object() && only->offset.getOrigin().isZero();
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = &b.empty;
    if (direct) {
      only->local.setIdentity();
      shape = only->geometry->shape.get();
    } else if (!b.children.empty()) {
      compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
      for (ColliderRec* c : b.children) compound->addChildShape(c->local, c->geometry->shape.get());
      shape = compound.get();
    }
    for (ColliderRec* c : b.triggers) placeTrigger(b, *c, bodyPose, true);
    b.body->setCollisionShape(shape);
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
      // Framed from the body's placement, so the angle and its limits count from there even when the
      // body was placed turned about the hinge's own axis.
      btVector3 side, up;
      btPlaneSpace1(axisA, side, up);
      btTransform frame;
      frame.setOrigin(pivotA);
      frame.getBasis().setValue(side.x(), up.x(), axisA.x(), side.y(), up.y(), axisA.y(), side.z(), up.z(), axisA.z());
      j.constraint = std::make_unique<btHingeConstraint>(*a->body, btTypedConstraint::getFixedBody(), frame,
                                                         a->body->getWorldTransform() * frame);
    }
    if (h.useLimits)
      j.constraint->setLimit(h.minAngle * Mathf::Deg2Rad, h.maxAngle * Mathf::Deg2Rad);
    j.a = a;
    j.b = b;
    wake(*a);
    if (b) wake(*b);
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
      // What rested on or against it where it was may now fall.
      wakeAround(*b->body);
      if (b->comp->kinematic) b->body->setWorldTransform(p);  // the step derives its velocity from the move
      else b->body->setCenterOfMassTransform(p);
      wake(*b);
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
        if (!c->isTrigger && b->compound) {
          auto it = std::find(b->children.begin(), b->children.end(), c);
          if (it != b->children.end()) {
            b->compound->updateChildTransform(static_cast<int>(it - b->children.begin()), local, false);
            reshaped = true;
          }
        }
        moved = true;
      }
      if (reshaped) {
        wakeAround(*b->body);
        b->compound->recalculateLocalAabb();
        wake(*b);
      }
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
      wakeAround(*c->object);
      c->object->setWorldTransform(poseOf(c->comp->transform()) * c->offset);
      world.updateSingleAabb(c->object.get());
      wakeAround(*c->object);
    }
  }

  void writeBack() {
    asleep = 0;
    for (BodyRec* b : bodyOrder) {
      if (b->comp->kinematic) continue;
      // A body asleep since before this step has not moved.
      bool active = b->body->isActive();
      if (!active) ++asleep;
      if (!active && !b->awake) continue;
      b->awake = active;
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
    bodyOrder.compact();
    colliderOrder.compact();
    jointOrder.compact();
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
    if (!b->compound) return b->children[0];  // its one shape, whatever part of it was touched
    if (index < 0 || index >= static_cast<int>(b->children.size())) index = 0;
    return b->children[static_cast<size_t>(index)];
  }

  // This step's touching pairs go to `pairs`; those that did not touch in the last step, each with its
  // first touching point in manifold order, go to `touches`, ordered by pair so delivery is deterministic.
  void collectTouches() {
    touches.clear();
    pairs.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      PairKey previous;
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& pt = m->getContactPoint(k);
        if (pt.getDistance() >= kTouching) continue;
        ColliderRec* a = colliderOf(m->getBody0(), pt.m_index0);
        ColliderRec* b = colliderOf(m->getBody1(), pt.m_index1);
        if (!a || !b || a == b) continue;
        bool swapped = a->id > b->id;
        if (swapped) std::swap(a, b);
        PairKey key{a->id, b->id};
        if (key == previous) continue;  // the points of one manifold are mostly of one pair
        previous = key;
        if (!pairs.insert(key) || lastPairs.contains(key)) continue;
        btVector3 normal = swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
        touches.push_back({key, a, b, pt.getPositionWorldOnB(), normal});
      }
    }
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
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
    lastPairs.swap(pairs);
    if (touches.empty()) return;
    std::vector<Event> events;
    events.reserve(touches.size());
    for (const Touch& t : touches) {
      events.push_back({Ref<Collider>(t.a->comp), Ref<Collider>(t.b->comp), t.a->isTrigger || t.b->isTrigger,
                        sk(t.point), sk(t.normal), velocityOf(*t.a) - velocityOf(*t.b)});
    }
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
    if (!b->compound) return 0;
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
void PhysicsWorld::setGravity(const Vector3& g) {
  // The simulation passes new gravity to awake bodies only.
  for (BodyRec* b : impl_->bodyOrder) impl_->wake(*b);
  impl_->world.setGravity(bt(g));
}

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
  m.bodyOrder.add(&b);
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
  for (auto* members : {&b->solids, &b->triggers})
    for (ColliderRec* c : *members) {
      m.removeObject(*c);
      c->owner = nullptr;
      c->dirty = true;
    }
  m.wakeAround(*b->body);
  m.world.removeRigidBody(b->body.get());
  m.bodyOrder.remove(b);
  m.bodies.erase(&rb);
  m.structureDirty = true;
}

void PhysicsWorld::bodyApply(RigidBody& rb) {
  Impl& m = *impl_;
  BodyRec* b = m.body(rb);
  if (!b) return;
  m.wakeAround(*b->body);
  m.world.removeRigidBody(b->body.get());
  m.applySettings(*b);
  m.addToWorld(*b);
}

Vector3 PhysicsWorld::bodyVelocity(const RigidBody& rb) const {
  BodyRec* b = impl_->body(rb);
  return b ? sk(b->body->getLinearVelocity()) : rb.velocity_;
}

void PhysicsWorld::setBodyVelocity(RigidBody& rb, const Vector3& v) {
  if (BodyRec* b = impl_->body(rb)) {
    b->body->setLinearVelocity(bt(v) * b->body->getLinearFactor());
    impl_->wake(*b);
  } else {
    rb.velocity_ = v;
  }
}

Vector3 PhysicsWorld::bodyAngularVelocity(const RigidBody& rb) const {
  BodyRec* b = impl_->body(rb);
  return b ? sk(b->body->getAngularVelocity()) : rb.angularVelocity_;
}

void PhysicsWorld::setBodyAngularVelocity(RigidBody& rb, const Vector3& w) {
  if (BodyRec* b = impl_->body(rb)) {
    b->body->setAngularVelocity(bt(w) * b->body->getAngularFactor());
    impl_->wake(*b);
  } else {
    rb.angularVelocity_ = w;
  }
}

void PhysicsWorld::bodyImpulse(RigidBody& rb, const Vector3& impulse) {
  if (BodyRec* b = impl_->body(rb)) {
    b->body->applyCentralImpulse(bt(impulse));
    impl_->wake(*b);
  } else if (!rb.kinematic) rb.velocity_ += impulse / std::max(rb.mass, 1e-4f);
}

bool PhysicsWorld::bodyAsleep(const RigidBody& rb) const {
  BodyRec* b = impl_->body(rb);
  return b && !b->body->isActive();
}

// ---- colliders -------------------------------------------------------------------------------

void PhysicsWorld::colliderEnabled(Collider& c) {
  Impl& m = *impl_;
  if (m.collider(c)) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->comp = &c;
  rec->id = m.nextId++;
  rec->isTrigger = c.trigger;
  m.colliderOrder.add(rec.get());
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
  m.colliderOrder.remove(rec);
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
  m.jointOrder.add(rec.get());
  m.joints.emplace(&j, std::move(rec));
}

void PhysicsWorld::jointDisabled(HingeJoint& j) {
  Impl& m = *impl_;
  auto it = m.joints.find(&j);
  if (it == m.joints.end()) return;
  if (it->second->constraint) m.world.removeConstraint(it->second->constraint.get());
  m.jointOrder.remove(it->second.get());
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
