// FakeGravity: extra downward acceleration, so the body falls with fakeGravity times the world's gravity.
#pragma once
#include "platform/core/Component.h"
#include "platform/physics/RigidBody.h"

namespace sky {

/// Extra gravity for the rigid body on the same object.
class FakeGravity : public Component {
  SKY_COMPONENT(FakeGravity)

 public:
  Ref<RigidBody> rb;
  float fakeGravity = 3;

  void onFirstFrame() override;
  void onPhysicsStep() override;
};

}  // namespace sky
