// The physics world and the transforms: moves made by hand go in, simulated poses come back.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "PhysicsWorldImpl.h"
#include "platform/core/Log.h"
#include "platform/math/Mathf.h"

namespace sky {

void PhysicsWorld::Impl::teleportBodies() {
  for (BodyRec* b : bodyOrder) {
    Transform& t = *b->xf;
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

void PhysicsWorld::Impl::moveFromTransforms() {
  for (BodyRec* b : bodyOrder) {
    bool moved = b->moved;
    b->moved = false;
    bool reshaped = false;
    for (ColliderRec* c : b->offObject) {
      uint64_t s = c->xf->changeStamp();
      if (s == c->stamp) continue;
      c->stamp = s;
      btTransform local = b->body->getWorldTransform().inverse() * poseOf(*c->xf) * c->offset;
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
    uint64_t s = c->xf->changeStamp();
    if (s == c->stamp) continue;
    c->stamp = s;
    wakeAround(*c->object);
    c->object->setWorldTransform(poseOf(*c->xf) * c->offset);
    world.updateSingleAabb(c->object.get());
    wakeAround(*c->object);
  }
}

void PhysicsWorld::Impl::writeBack() {
  asleep = 0;
  for (BodyRec* b : bodyOrder) {
    if (b->comp->kinematic) continue;
    // A body asleep since before this step has not moved.
    bool active = b->body->isActive();
    if (!active) ++asleep;
    if (!active && !b->awake) continue;
    b->awake = active;
    const btTransform& p = b->body->getWorldTransform();
    Transform& t = *b->xf;
    t.setPositionAndRotation(sk(p.getOrigin()), sk(p.getRotation()));
    b->stamp = t.changeStamp();
    // Members on child objects moved with the body, not relative to it.
    for (ColliderRec* c : b->offObject) c->stamp = c->xf->changeStamp();
    for (ColliderRec* c : b->triggers) placeTrigger(*b, *c, p, false);
  }
}

void PhysicsWorld::Impl::sync() {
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

}  // namespace sky
