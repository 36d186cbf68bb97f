// What the physics world keeps for each collider, body and joint; internal to the physics module.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include "BroadphaseGroups.h"
#include "PhysicsShapes.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/RigidBody.h"

namespace sky {

struct BodyRec;

struct ColliderRec {
  Collider* comp;
  Transform* xf;  // the component's transform, fixed for its life: the step reads it without a walk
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
  Transform* xf;  // the component's transform, fixed for its life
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

}  // namespace sky
