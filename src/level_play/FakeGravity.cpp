#include "level_play/FakeGravity.h"

#include "platform/content/TypeRegistry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/time/Time.h"

namespace skytoss {

using namespace sky;

void FakeGravity::onFirstFrame() { rb = component<RigidBody>(); }

void FakeGravity::onPhysicsStep() {
  // Before the first frame the body is not captured yet; the world's own gravity acts alone then.
  if (rb.empty()) return;
  const float g = PhysicsWorld::current().gravity().y;
  rb->addVelocityChange(Vector3::up() * g * (fakeGravity - 1.0f) * Time::fixedStep());
}

void FakeGravity::registerType(TypeRegistry& r) {
  r.component<FakeGravity>()
      .field("rb", &FakeGravity::rb)
      .hint("The rigid body that gets the extra gravity; found on the same object before the first frame.")
      .field("fakeGravity", &FakeGravity::fakeGravity)
      .hint("Total gravity on the body as a multiple of the world's gravity (1: no extra, below 1: lighter).");
}

}  // namespace skytoss
