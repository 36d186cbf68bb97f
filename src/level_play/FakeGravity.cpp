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
  r.component<FakeGravity>().field("rb", &FakeGravity::rb).field("fakeGravity", &FakeGravity::fakeGravity);
}

}  // namespace skytoss
