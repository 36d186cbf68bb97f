// TheSeesaw: pins the strong character to vertical motion when it first lands on the seesaw.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {

/// On the seesaw's plank. The toss itself is left to the physics of the authored set-up.
class TheSeesaw : public Component {
  SKY_COMPONENT(TheSeesaw)

 public:
  bool didStrongCharacterJump = false;
  Ref<SceneObject> jumpSfx;

  void onCollisionEnter(const Contact& other) override;
};

}  // namespace sky
