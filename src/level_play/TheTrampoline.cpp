/*
 * Bounces the strong character and, when canJumpOnSeaSaw is set, throws it onto the seesaw. A
 * landing is noticed by the trigger or by the check in onPhysicsStep, and both lead to land. An
 * ordinary bounce gets its impulse there; for the big jump the body is frozen while the clip
 * plays, and doTheBigJump later releases it with a computed velocity. hasJumpedOn blocks new
 * landings for half a second, and launched_ ends the physics-step check for good.
 */
#include "level_play/TheTrampoline.h"

#include <cmath>

#include "level_play/CameraManager.h"
#include "level_play/FakeGravity.h"
#include "level_play/HapticManager.h"
#include "level_play/ProjectileHelper.h"
#include "level_play/SoundEffectTemplate.h"
#include "level_play/StrongCharacter.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace skytoss {

using namespace sky;

namespace {
constexpr const char* ShakeId = "Shake";
}

void TheTrampoline::onTriggerEnter(const Contact& other) {
  StrongCharacter* strong = other.object ? other.object->componentInAncestors<StrongCharacter>() : nullptr;
  if (!strong || hasJumpedOn) return;
  land(*strong);
}

// Catches a body that lies in the pad without a new trigger entry, for example one still there
// after the cool-down. A fully locked body is skipped, because it may be waiting for the big jump,
// which can outlast the cool-down.
void TheTrampoline::onPhysicsStep() {
  RigidBody* body = rb.tryGet();
  if (hasJumpedOn || launched_ || !body || body->locks == MotionLocks::All || !restsInPad(*body)) return;
  if (StrongCharacter* strong = body->object().componentInAncestors<StrongCharacter>()) land(*strong);
}

bool TheTrampoline::restsInPad(const RigidBody& body) const {
  const BoxCollider* pad = object().component<BoxCollider>();
  // At rest: a body still falling (through the pad, onto what is below) has not come to rest in it.
  if (!pad || std::fabs(body.velocity().y) > 0.5f) return false;
  const Vector3 scale = transform().lossyScale();
  // The collider's centre and size are scaled but not rotated, so the pad is treated as aligned
  // with the world axes. A size of 4 at scale 0.5 gives a half extent of 1.
  const Vector3 centre = transform().position() + Vector3(pad->centre.x * scale.x, pad->centre.y * scale.y, pad->centre.z * scale.z);
  const Vector3 half(std::fabs(pad->size.x * scale.x) / 2, std::fabs(pad->size.y * scale.y) / 2,
                     std::fabs(pad->size.z * scale.z) / 2);
  const Vector3 at = body.position();
  // There is no lower limit on y, so a body that has sunk below the pad still counts.
  return std::fabs(at.x - centre.x) <= half.x && std::fabs(at.z - centre.z) <= half.z && at.y <= centre.y + half.y;
}

void TheTrampoline::land(StrongCharacter& strong) {
  hasJumpedOn = true;
  rb = strong.rb;
  // Clearing the fall speed first makes the bounce the same from whatever height the character
  // came.
  rb->setVelocity(Vector3::zero());
  if (canJumpOnSeaSaw) {
    // Keeps the character still until the "BigJump" clip reaches its take-off event.
    rb->setLocks(MotionLocks::All);
    strong.playBigJumpAnimation();
  } else {
    rb->addImpulse(Vector3::up() * jumpForce);
    strong.playJumpAnimation();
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
  launched_ = true;
  // The locks from land must go before the velocity is set, or the body could not follow it.
  rb->setLocks(MotionLocks::None);
  FakeGravity& extra = rb->object().expectComponent<FakeGravity>();
  const Vector3 start = rb->position();
  const Vector3 target = seaSawLandPos->position();
  // The flight is computed with the world's gravity times the body's own factor: -9.81 with a
  // factor of 2 gives -19.62. The arc meets the target only if the body really falls at that rate.
  const float g = PhysicsWorld::current().gravity().y * extra.fakeGravity;
  rb->setVelocity(ProjectileHelper::ComputeVelocityToHitTargetAtTime(start, target, g, seaSawJumpAirTime));
  trampolineShake->restartTweens(ShakeId);
  CameraManager::instance->focusOnLaunched();
}

void TheTrampoline::registerType(TypeRegistry& r) {
  r.component<TheTrampoline>()
      .field("jumpForce", &TheTrampoline::jumpForce)
      .hint("Size of the upward impulse of an ordinary bounce.")
      .field("seaSawJumpAirTime", &TheTrampoline::seaSawJumpAirTime)
      .hint("Seconds of flight of the big jump from take-off to the seesaw; above 0.")
      .field("trampolineShake", &TheTrampoline::trampolineShake)
      .hint("Tween list holding the trampoline's shake tween (id \"Shake\").")
      .field("seaSawLandPos", &TheTrampoline::seaSawLandPos)
      .hint("The point on the seesaw where the big jump lands.")
      .field("boingSFX", &TheTrampoline::boingSFX)
      .hint("Sound-effect template played on a landing on the trampoline.")
      .method("jumpNow", &TheTrampoline::jumpNow)
      .method("doTheBigJump", &TheTrampoline::doTheBigJump);
}

}  // namespace skytoss
