// The physics world's structure: which colliders belong to which body, their Bullet objects, joints, waking.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "PhysicsWorldImpl.h"
#include "platform/core/Log.h"
#include "platform/math/Mathf.h"

namespace sky {

BodyRec* PhysicsWorld::Impl::body(const RigidBody& b) const {
  auto it = bodies.find(&b);
  return it == bodies.end() ? nullptr : it->second.get();
}

ColliderRec* PhysicsWorld::Impl::collider(const Collider& c) const {
  auto it = colliders.find(&c);
  return it == colliders.end() ? nullptr : it->second.get();
}

// Climbs from the collider's object to the root. A RigidBody without a record is passed over, so
// the search goes on above it.
BodyRec* PhysicsWorld::Impl::findOwner(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    for (RigidBody* rb : t->object().components<RigidBody>())
      if (BodyRec* b = body(*rb)) return b;
  return nullptr;
}

// Neighbours are woken first, because wakeAround() needs the broadphase bounds that removal
// discards. The object must leave the world before it is destroyed.
void PhysicsWorld::Impl::removeObject(ColliderRec& c) {
  if (!c.object) return;
  wakeAround(*c.object);
  world.removeCollisionObject(c.object.get());
  c.object.reset();
}

void PhysicsWorld::Impl::wakeAround(const btCollisionObject& o) {
  const btBroadphaseProxy* p = o.getBroadphaseHandle();
  // An object outside the world has no proxy, and with no sleeping body counted there is nothing
  // to wake.
  if (!p || asleep == 0) return;
  WakeCallback cb;
  broadphase.aabbTest(p->m_aabbMin, p->m_aabbMax, cb);
}

void PhysicsWorld::Impl::wake(BodyRec& b) {
  b.body->activate(true);
  b.awake = true;
}

// Assigns the colliders to bodies anew from the current hierarchy, then marks dirty only what
// differs from the old lists in `before`. The building itself is left to the later passes of
// sync().
void PhysicsWorld::Impl::resolve() {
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
      // The object's flags and collision group depend on owner and trigger state, so a change of
      // either discards it.
      removeObject(*c);
      c->owner = o;
      c->isTrigger = c->comp->trigger;
      c->dirty = true;
    }
    if (!o) continue;
    (c->isTrigger ? o->triggers : o->solids).push_back(c);
    // These can move relative to their body, so moveFromTransforms() watches their stamps.
    if (&c->comp->object() != &o->comp->object()) o->offObject.push_back(c);
  }
  for (BodyRec* b : bodyOrder) {
    auto& [solids, triggers] = before[b];
    if (solids != b->solids || triggers != b->triggers) b->dirty = true;
  }
}

// A body's solid collider gets geometry only, which rebuildBody() puts into the body's shape.
// Static colliders and triggers get a collision object of their own. Since this marks the owner
// dirty, sync() must run it before the body pass.
void PhysicsWorld::Impl::buildCollider(ColliderRec& c) {
  c.dirty = false;
  removeObject(c);
  Transform& t = c.comp->transform();
  bool convexOnly = c.owner && !c.owner->comp->kinematic;
  c.geometry = buildGeometry(c.comp->shape(), t.lossyScale(), convexOnly, c.offset, c.comp->describe(), sharedShapes);
  // Remembering the stamp keeps moveFromTransforms() from taking the present placement for a move.
  c.stamp = t.changeStamp();
  if (c.owner) c.owner->dirty = true;
  if (!c.geometry || (c.owner && !c.isTrigger)) return;
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(c.geometry->shape.get());
  int flags = c.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  // Contacts are still found for a trigger, but the solver does not push on them.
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
    // Kept relative to the body, so placeTrigger() can carry the trigger along without reading its
    // transform.
    c.local = bodyPose.inverse() * poseOf(t) * c.offset;
    obj->setWorldTransform(bodyPose * c.local);
  } else {
    obj->setWorldTransform(poseOf(t) * c.offset);
  }
  int group = c.isTrigger ? (c.owner ? BodyTrigger : StaticTrigger) : StaticSolid;
  c.object = std::move(obj);
  world.addCollisionObject(c.object.get(), group, maskOf(group));
  // Only now does the object have broadphase bounds to wake others by.
  wakeAround(*c.object);
}

// Needs the final collision shape in place, as the inertia is read from its bounds.
void PhysicsWorld::Impl::applySettings(BodyRec& b) {
  RigidBody& rb = *b.comp;
  btRigidBody& body = *b.body;
  bool kin = rb.kinematic;
  // Bullet takes mass 0 as immovable, so a dynamic body keeps at least 0.0001.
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
    // Without this flag, adding the body to the world would give it the world's gravity again.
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
  // The factors act on later changes of velocity, so speed already present on a locked axis is
  // removed here.
  body.setLinearVelocity(body.getLinearVelocity() * lin);
  body.setAngularVelocity(body.getAngularVelocity() * ang);
  if (kin != b.builtKinematic) {
    // Mesh colliders collide as hulls on dynamic bodies only.
    b.builtKinematic = kin;
    // When rebuildBody() leads here, the collider pass of that sync() is over, so these marks take
    // effect in the next one.
    for (ColliderRec* c : b.solids) c->dirty = true;
    b.dirty = true;
  }
}

void PhysicsWorld::Impl::addToWorld(BodyRec& b) {
  int g = b.group();
  world.addRigidBody(b.body.get(), g, maskOf(g));
}

void PhysicsWorld::Impl::rebuildBody(BodyRec& b) {
  // Cleared first, because applySettings() may set it again.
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
    // Children and compound shapes are added in the same order, since colliderOf() uses the shape
    // index to find the collider. Colliders without geometry enter neither.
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
    // The shape is used without a child transform, so its pose is exactly the body's.
    only->local.setIdentity();
    shape = only->geometry->shape.get();
  } else if (!b.children.empty()) {
    compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    for (ColliderRec* c : b.children) compound->addChildShape(c->local, c->geometry->shape.get());
    shape = compound.get();
  }
  for (ColliderRec* c : b.triggers) placeTrigger(b, *c, bodyPose, true);
  // The body must point at the new shape before the next two lines release the old compound and
  // geometries.
  b.body->setCollisionShape(shape);
  b.compound = std::move(compound);
  b.keep = std::move(keep);
  applySettings(b);
  addToWorld(b);
}

// With `recomputeLocal` false the stored offset is reused, which suits a body that moved with its
// trigger unchanged relative to it.
void PhysicsWorld::Impl::placeTrigger(BodyRec& b, ColliderRec& c, const btTransform& bodyPose, bool recomputeLocal) {
  if (!c.object) return;
  if (recomputeLocal) c.local = bodyPose.inverse() * poseOf(c.comp->transform()) * c.offset;
  c.object->setWorldTransform(bodyPose * c.local);
  world.updateSingleAabb(c.object.get());
}

void PhysicsWorld::Impl::buildJoint(JointRec& j) {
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
  // The joint stays dirty, so each sync() tries again. A reference that is set but finds no body
  // waits too, and does not pin to the world.
  if (!a || (!h.connectedBody.empty() && !b)) return;  // waits until its bodies are there
  j.dirty = false;
  // Body poses carry no scale, so the anchor is scaled here.
  btVector3 pivotA = bt(Vector3::scale(h.anchor, h.transform().lossyScale()));
  btVector3 axisA = bt(h.axis.normalized());
  if (axisA.length2() == 0) axisA = btVector3(1, 0, 0);
  if (b) {
    btTransform pa = a->body->getWorldTransform(), pb = b->body->getWorldTransform();
    // Pivot and axis go through world space into the other body's space; the axis is a direction
    // and is only rotated.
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
    // setValue() takes rows, so side, up and axis become the columns, with the hinge axis as z,
    // the one Bullet turns about.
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
  // The `true` turns off collisions between the two joined bodies.
  world.addConstraint(j.constraint.get(), true);
}

// A constraint refers to its bodies directly, so it must go before the body does. Marked dirty,
// the joint is built again once its bodies are found.
void PhysicsWorld::Impl::dropJointsOf(BodyRec& b) {
  for (JointRec* j : jointOrder)
    if (j->a == &b || j->b == &b) {
      if (j->constraint) world.removeConstraint(j->constraint.get());
      j->constraint.reset();
      j->a = j->b = nullptr;
      j->dirty = true;
    }
}

}  // namespace sky
