/*
 * Plays the strong character's jumps on request and keeps the muscle shape in step with the
 * strength level. The trampoline starts the clips; the big jump then comes back through
 * doTheBigJump, so the launch waits for the take-off moment in the animation.
 */
#include "level_play/StrongCharacter.h"

#include "level_play/TheTrampoline.h"
#include "platform/content/TypeRegistry.h"
#include "platform/math/Mathf.h"
#include "progression/UpgradeManager.h"

namespace skytoss {

using namespace sky;

void StrongCharacter::playJumpAnimation() {
  // Going through "Idle" first means a repeated bounce does not ask for "Jump" straight from
  // "Jump".
  myAnimator->play("Idle");
  myAnimator->play("Jump");
}

void StrongCharacter::playBigJumpAnimation() { myAnimator->play("BigJump"); }

void StrongCharacter::doTheBigJump() { TheTrampoline::instance->doTheBigJump(); }

void StrongCharacter::onFrame() {
  // Level 4 gives a weight of 40; from level 10 up the shape stays at 100. Reading it every frame
  // makes an upgrade show at once.
  const float w = UpgradeManager::instance->returnTheStrengthPlayerPref() * 10.0f;
  skinnedMesh->setBlendShapeWeight(0, Mathf::clamp(w, 0.0f, 100.0f));
}

void StrongCharacter::registerType(TypeRegistry& r) {
  r.component<StrongCharacter>()
      .field("rb", &StrongCharacter::rb)
      .hint("The strong character's rigid body.")
      .field("myAnimator", &StrongCharacter::myAnimator)
      .hint("State machine that plays \"Idle\", \"Jump\" and \"BigJump\".")
      .field("skinnedMesh", &StrongCharacter::skinnedMesh)
      .hint("The body mesh; its blend shape 0 is the muscle shape.")
      .method("playJumpAnimation", &StrongCharacter::playJumpAnimation)
      .method("playBigJumpAnimation", &StrongCharacter::playBigJumpAnimation)
      .method("doTheBigJump", &StrongCharacter::doTheBigJump);
}

}  // namespace skytoss
