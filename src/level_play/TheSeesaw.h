// TheSeesaw: pins the strong character to vertical motion when it first lands on the seesaw.
#pragma once
#include "platform/core/Component.h"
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

  void onCollisionEnter(const sky::Contact& other) override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
