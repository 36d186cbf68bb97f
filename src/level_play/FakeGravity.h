// FakeGravity: extra downward acceleration, so the body falls with fakeGravity times the world's gravity.
#pragma once
#include "platform/core/Component.h"
#include "platform/physics/RigidBody.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Extra gravity for the rigid body on the same object.
class FakeGravity : public sky::Component {
  SKY_COMPONENT(FakeGravity)

 public:
  sky::Ref<sky::RigidBody> rb;
  float fakeGravity = 3;

  void onFirstFrame() override;
  void onPhysicsStep() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
