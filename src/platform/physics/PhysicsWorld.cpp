// The physics world's public face: gravity, the step, and what bodies, colliders and joints ask of it.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "PhysicsWorldImpl.h"

namespace sky {

// impl_ is declared before runtime_ and so is built first; it takes the parameter rt because
// runtime_ is not bound yet.
PhysicsWorld::PhysicsWorld(Runtime& rt) : impl_(std::make_unique<Impl>(rt)), runtime_(rt) {}

// Defined here because the header only declares Impl, and unique_ptr needs the complete type to
// delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::of(const Runtime& rt) { return rt.service<PhysicsWorld>(); }

Vector3 PhysicsWorld::gravity() const { return sk(impl_->world.getGravity()); }
void PhysicsWorld::setGravity(const Vector3& g) {
  // The simulation passes new gravity to awake bodies only.
  for (BodyRec* b : impl_->bodyOrder) impl_->wake(*b);
  impl_->world.setGravity(bt(g));
}

void PhysicsWorld::sync() { impl_->sync(); }

// The order matters: sync lets the step see scene changes, and writeBack comes before react so
// that reactions find the transforms of this step.
void PhysicsWorld::physicsStep(float step) {
  impl_->sync();
  impl_->world.stepSimulation(step, 0);  // exactly one step of `step`, no substeps
  impl_->writeBack();
  impl_->react();
}

// ---- bodies ----------------------------------------------------------------------------------

void PhysicsWorld::bodyEnabled(RigidBody& rb) {
  Impl& m = *impl_;
  if (m.body(rb)) return;
  auto rec = std::make_unique<BodyRec>();
  // This reference stays valid after rec moves into the map, since only the ownership moves and
  // not the record.
  BodyRec& b = *rec;
  b.comp = &rb;
  b.xf = &rb.transform();
  b.id = m.nextId++;
  // Mass 1 and the empty shape are placeholders until the settings are applied and the body is
  // rebuilt. There is no motion state, so poses are copied by hand.
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &b.empty);
  info.m_startWorldTransform = poseOf(rb.transform());
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b);
  b.body->setUserIndex(BodyObject);
  // SameBodyFilter rejects pairs with equal non-zero values here. Ids start at 1, which leaves 0
  // free for objects without a body.
  b.body->setUserIndex2(static_cast<int>(b.id));
  b.stamp = rb.transform().changeStamp();
  b.builtKinematic = rb.kinematic;
  m.bodies.emplace(&rb, std::move(rec));
  m.bodyOrder.add(&b);
  // Must run while the body is outside the world, and before the velocities are set, because they
  // are multiplied by the factors that come from the locks: (2, 5, 0) with factor (1, 0, 1)
  // becomes (2, 0, 0).
  m.applySettings(b);
  b.body->setLinearVelocity(bt(rb.velocity_) * b.body->getLinearFactor());
  b.body->setAngularVelocity(bt(rb.angularVelocity_) * b.body->getAngularFactor());
  m.addToWorld(b);
  b.dirty = true;
  m.structureDirty = true;
  // Joints that have no constraint yet get another try, as this body may be the one they lacked.
  for (JointRec* j : m.jointOrder) j->dirty = j->dirty || !j->constraint;
}

void PhysicsWorld::bodyDisabled(RigidBody& rb) {
  Impl& m = *impl_;
  BodyRec* b = m.body(rb);
  if (!b) return;
  // Saved in the component so that bodyEnabled can restore the motion later.
  rb.velocity_ = sk(b->body->getLinearVelocity());
  rb.angularVelocity_ = sk(b->body->getAngularVelocity());
  // Constraints refer to their bodies, so they must go before the body does.
  m.dropJointsOf(*b);
  for (auto* members : {&b->solids, &b->triggers})
    for (ColliderRec* c : *members) {
      m.removeObject(*c);
      // The record is destroyed below, so no collider may keep pointing at it.
      c->owner = nullptr;
      c->dirty = true;
    }
  m.wakeAround(*b->body);
  m.world.removeRigidBody(b->body.get());
  // Has to come before the erase, which frees the record whose slot is read here.
  m.bodyOrder.remove(b);
  m.bodies.erase(&rb);
  m.structureDirty = true;
}

// Takes the body out and adds it again, since applySettings needs it outside the world and its
// collision group depends on kinematic. Without a record nothing is done: bodyEnabled reads the
// fields later.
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
    // Setting a velocity does not wake a sleeping Bullet body by itself.
    impl_->wake(*b);
  } else {
    rb.velocity_ = v;
  }
}

Vector3 PhysicsWorld::bodyAngularVelocity(const RigidBody& rb) const {
  BodyRec* b = impl_->body(rb);
  return b ? sk(b->body->getAngularVelocity()) : rb.angularVelocity_;
}

// Works in radians per second, unlike the degrees of RigidBody's public methods.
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
    // Outside a world the impulse goes into the stored velocity: 10 on mass 2 adds 5. The lower
    // bound on mass prevents division by zero.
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
  rec->xf = &c.transform();
  rec->id = m.nextId++;
  rec->isTrigger = c.trigger;
  // Must precede the move into the map, after which rec is null.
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
    // The place is emptied, not erased, because index i must still match compound child i: A, B, C
    // without B becomes A, null, C, and child 2 is still C.
    std::replace(o->children.begin(), o->children.end(), rec, static_cast<ColliderRec*>(nullptr));
    o->dirty = true;
  }
  m.colliderOrder.remove(rec);
  m.colliders.erase(&c);
  m.structureDirty = true;
}

void PhysicsWorld::colliderApply(Collider& c) {
  if (ColliderRec* rec = impl_->collider(c)) {
    // Only marks the work; the geometry is rebuilt later, so several changes in a row cost one
    // rebuild.
    rec->dirty = true;
    impl_->structureDirty = true;
  }
}

RigidBody* PhysicsWorld::colliderBody(const Collider& c) {
  Impl& m = *impl_;
  // Owners may be out of date between syncs, so they are resolved on demand before the answer is
  // read.
  if (m.structureDirty) m.resolve();
  ColliderRec* rec = m.collider(c);
  return rec && rec->owner ? rec->owner->comp : nullptr;
}

// ---- joints ----------------------------------------------------------------------------------

void PhysicsWorld::jointEnabled(HingeJoint& j) {
  Impl& m = *impl_;
  if (m.joints.count(&j)) return;
  auto rec = std::make_unique<JointRec>();
  // The constraint is not built here; a new record starts dirty and waits for that.
  rec->comp = &j;
  m.jointOrder.add(rec.get());
  m.joints.emplace(&j, std::move(rec));
}

void PhysicsWorld::jointDisabled(HingeJoint& j) {
  Impl& m = *impl_;
  auto it = m.joints.find(&j);
  if (it == m.joints.end()) return;
  // The world holds a plain pointer to the constraint, so it must let go before the record frees
  // it.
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
  // 0 also stands for a joint that is not enabled or has no constraint yet, so it does not prove
  // that the hinge is at rest.
  if (it == impl_->joints.end() || !it->second->constraint) return 0;
  return it->second->constraint->getHingeAngle() * Mathf::Rad2Deg;
}

}  // namespace sky
