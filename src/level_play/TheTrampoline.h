// TheTrampoline: bounces the strong character, and once armed turns its next landing into the big jump.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/TweenList.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

class StrongCharacter;

/// The launcher's trampoline (scene singleton); its object carries a trigger volume.
class TheTrampoline : public sky::Component {
  SKY_COMPONENT(TheTrampoline)

 public:
  static inline sky::Ref<TheTrampoline> instance;

  float jumpForce = 0;
  float seaSawJumpAirTime = 0;
  sky::Ref<sky::TweenList> trampolineShake;
  sky::Ref<sky::Transform> seaSawLandPos;
  sky::Ref<sky::SceneObject> boingSFX;
  bool hasJumpedOn = false;
  bool canJumpOnSeaSaw = false;
  sky::Ref<sky::RigidBody> rb;

  /// Arms the big jump: the next landing freezes the character and plays "BigJump".
  void jumpNow() { canJumpOnSeaSaw = true; }
  /// Take-off of the big jump: the ballistic velocity onto seaSawLandPos, the shake and the camera pan.
  void doTheBigJump();
  /// Clears hasJumpedOn after 0.5 s.
  sky::Sequence addJumpCoolDown();

  void onCreated() override { instance = this; }
  void onTriggerEnter(const sky::Contact& other) override;
  /// Takes a landing the trigger missed: a character that came to rest in the pad while landings were
  /// blocked (a long frame ends the cool-down late) would otherwise never bounce again.
  void onPhysicsStep() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);

 private:
  void land(StrongCharacter& strong);
  bool restsInPad(const sky::RigidBody& body) const;
  bool launched_ = false;  // the big jump has left the pad
};

}  // namespace skytoss
