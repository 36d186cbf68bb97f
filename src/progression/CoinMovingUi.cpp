/*
 * Waits out a delay after being enabled, then moves the sprite towards its target each frame until
 * it arrives, plays a haptic and is destroyed.
 */
#include "progression/CoinMovingUi.h"

#include "level_play/HapticManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Time.h"

namespace skytoss {

using namespace sky;

void CoinMovingUi::onEnabled() { startSequence(waitThenMove()); }

Sequence CoinMovingUi::waitThenMove() {
  co_await wait(delay);
  canMove = true;
}

void CoinMovingUi::onFrame() {
  const Vector3 target = toTransform->position();
  // moveTowards stops at the target, so a long frame cannot overshoot it.
  if (canMove) transform().setPosition(Vector3::moveTowards(transform().position(), target, speed * Time::delta()));
  // Arrival is tested even before canMove is set, so a sprite that starts within range goes
  // without waiting. isDead limits the haptic and the destroy request to one time.
  if (Vector3::distance(transform().position(), target) <= arrivalDistance && !isDead) {
    isDead = true;
    HapticManager::instance->playTheSoftHaptics();
    destroyAtEndOfFrame(object());
  }
}

void CoinMovingUi::registerType(TypeRegistry& r) {
  r.component<CoinMovingUi>()
      .field("toTransform", &CoinMovingUi::toTransform)
      .hint("The target the sprite flies to.")
      .field("speed", &CoinMovingUi::speed)
      .hint("Flying speed in world units per second.")
      .field("delay", &CoinMovingUi::delay)
      .hint("Seconds to wait before flying.")
      .field("canMove", &CoinMovingUi::canMove)
      .hint("On once the sprite may fly; it turns on by itself after the delay.");
}

}  // namespace skytoss
