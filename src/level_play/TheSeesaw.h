// TheSeesaw: pins the strong character to vertical motion when it first lands on the seesaw.
#pragma once
#include "platform/core/Component.h"
#include "platform/physics/RigidBody.h"
#include "platform/core/SceneObject.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// On the seesaw's plank. The toss itself is left to the physics of the authored set-up.
class TheSeesaw : public sky::Component {
  SKY_COMPONENT(TheSeesaw)

 public:
  bool didStrongCharacterJump = false;
  sky::Ref<sky::SceneObject> jumpSfx;
  /// Holds the plank's rigid body (on this object) where it was set until the strong character lands,
  /// for a set-up whose plank would not stay at rest on its own.
  bool holdUntilLanding = false;

  /// Takes hold of the plank when `holdUntilLanding` asks for it.
  void onFirstFrame() override;
  void onCollisionEnter(const sky::Contact& other) override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);

 private:
  // The plank while it is held, and the locks it was set up with, given back at the landing.
  sky::Ref<sky::RigidBody> plank_;
  sky::MotionLocks authoredLocks_ = sky::MotionLocks::None;
};

}  // namespace skytoss
