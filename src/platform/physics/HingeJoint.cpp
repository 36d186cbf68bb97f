/*
 * Passes the hinge's enabling, disabling and apply() to the runtime's PhysicsWorld, which holds
 * the actual constraint. Without a world those calls do nothing and angle() gives 0.
 */
#include "platform/physics/HingeJoint.h"

#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"

namespace sky {
namespace {
PhysicsWorld* worldOf(const Component& c) { return PhysicsWorld::of(c.object().runtime()); }
}  // namespace

void HingeJoint::onEnabled() {
  if (PhysicsWorld* w = worldOf(*this)) w->jointEnabled(*this);
}

void HingeJoint::onDisabled() {
  if (PhysicsWorld* w = worldOf(*this)) w->jointDisabled(*this);
}

void HingeJoint::apply() {
  if (PhysicsWorld* w = worldOf(*this)) w->jointApply(*this);
}

float HingeJoint::angle() const {
  PhysicsWorld* w = worldOf(*this);
  return w ? w->jointAngle(*this) : 0;
}

}  // namespace sky
