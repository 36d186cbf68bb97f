// StrongCharacter: the jumping character's body, animation states and muscle look.
#pragma once
#include "platform/animation/AnimationPlayers.h"
#include "platform/core/Component.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshView.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The strong character; its "BigJump" clip calls doTheBigJump at the take-off moment.
class StrongCharacter : public sky::Component {
  SKY_COMPONENT(StrongCharacter)

 public:
  sky::Ref<sky::RigidBody> rb;
  sky::Ref<sky::StateMachinePlayer> myAnimator;
  sky::Ref<sky::SkinnedMeshView> skinnedMesh;

  sky::Ref<sky::RigidBody> returnTheRigidbody() const { return rb; }
  /// Plays "Idle", then at once "Jump".
  void playJumpAnimation();
  /// Plays "BigJump".
  void playBigJumpAnimation();
  /// The take-off event of "BigJump": hands over to the trampoline.
  void doTheBigJump();

  /// Blend shape 0 follows the strength level (x 10, within 0..100).
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
