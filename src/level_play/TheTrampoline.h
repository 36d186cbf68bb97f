// TheTrampoline: bounces the strong character, and once armed turns its next landing into the big jump.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/TweenList.h"

namespace sky {

/// The launcher's trampoline (scene singleton); its object carries a trigger volume.
class TheTrampoline : public Component {
  SKY_COMPONENT(TheTrampoline)

 public:
  static inline Ref<TheTrampoline> instance;

  float jumpForce = 0;
  float seaSawJumpAirTime = 0;
  Ref<TweenList> trampolineShake;
  Ref<Transform> seaSawLandPos;
  Ref<SceneObject> boingSFX;
  bool hasJumpedOn = false;
  bool canJumpOnSeaSaw = false;
  Ref<RigidBody> rb;

  /// Arms the big jump: the next landing freezes the character and plays "BigJump".
  void jumpNow() { canJumpOnSeaSaw = true; }
  /// Take-off of the big jump: the ballistic velocity onto seaSawLandPos, the shake and the camera pan.
  void doTheBigJump();
  /// Clears hasJumpedOn after 0.5 s.
  Sequence addJumpCoolDown();

  void onCreated() override { instance = this; }
  void onDestroyed() override;
  void onTriggerEnter(const Contact& other) override;
};

}  // namespace sky
