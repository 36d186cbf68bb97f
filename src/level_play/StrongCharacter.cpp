#include "level_play/StrongCharacter.h"

#include "level_play/TheTrampoline.h"
#include "platform/math/Mathf.h"
#include "progression/UpgradeManager.h"

namespace sky {

void StrongCharacter::playJumpAnimation() {
  myAnimator->play("Idle");
  myAnimator->play("Jump");
}

void StrongCharacter::playBigJumpAnimation() { myAnimator->play("BigJump"); }

void StrongCharacter::doTheBigJump() { TheTrampoline::instance->doTheBigJump(); }

void StrongCharacter::onFrame() {
  const float w = UpgradeManager::instance->returnTheStrengthPlayerPref() * 10.0f;
  skinnedMesh->setBlendShapeWeight(0, Mathf::clamp(w, 0.0f, 100.0f));
}

}  // namespace sky
