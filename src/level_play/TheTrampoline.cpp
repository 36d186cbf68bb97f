#include "level_play/TheTrampoline.h"

#include "level_play/CameraManager.h"
#include "level_play/FakeGravity.h"
#include "level_play/HapticManager.h"
#include "level_play/ProjectileHelper.h"
#include "level_play/SoundEffectTemplate.h"
#include "level_play/StrongCharacter.h"
#include "platform/content/TypeRegistry.h"
#include "platform/physics/PhysicsWorld.h"

namespace skytoss {

using namespace sky;

namespace {
constexpr const char* ShakeId = "Shake";
}

void TheTrampoline::onDestroyed() {
  if (instance == this) instance.reset();
}

void TheTrampoline::onTriggerEnter(const Contact& other) {
  StrongCharacter* strong = other.object ? other.object->componentInAncestors<StrongCharacter>() : nullptr;
  if (!strong || hasJumpedOn) return;
  hasJumpedOn = true;
  rb = strong->rb;
  rb->setVelocity(Vector3::zero());
  if (canJumpOnSeaSaw) {
    rb->setLocks(MotionLocks::All);
    strong->playBigJumpAnimation();
  } else {
    rb->addImpulse(Vector3::up() * jumpForce);
    strong->playJumpAnimation();
    trampolineShake->restartTweens(ShakeId);
  }
  startSequence(addJumpCoolDown());
  playSoundEffectTemplate(*boingSFX);
  HapticManager::instance->playTheSoftHaptics();
}

Sequence TheTrampoline::addJumpCoolDown() {
  co_await wait(0.5f);
  hasJumpedOn = false;
}

void TheTrampoline::doTheBigJump() {
  rb->setLocks(MotionLocks::None);
  FakeGravity& extra = rb->object().expectComponent<FakeGravity>();
  const Vector3 start = rb->position();
  const Vector3 target = seaSawLandPos->position();
  const float g = PhysicsWorld::current().gravity().y * extra.fakeGravity;
  rb->setVelocity(ProjectileHelper::ComputeVelocityToHitTargetAtTime(start, target, g, seaSawJumpAirTime));
  trampolineShake->restartTweens(ShakeId);
  CameraManager::instance->focusOnLaunched();
}

void TheTrampoline::registerType(TypeRegistry& r) {
  r.component<TheTrampoline>()
      .field("jumpForce", &TheTrampoline::jumpForce)
      .field("seaSawJumpAirTime", &TheTrampoline::seaSawJumpAirTime)
      .field("trampolineShake", &TheTrampoline::trampolineShake)
      .field("seaSawLandPos", &TheTrampoline::seaSawLandPos)
      .field("boingSFX", &TheTrampoline::boingSFX)
      .method("jumpNow", &TheTrampoline::jumpNow)
      .method("doTheBigJump", &TheTrampoline::doTheBigJump);
}

}  // namespace skytoss
