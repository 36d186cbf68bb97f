/*
 * Flies the character from the end of the toss to the end of the level play. allowControl starts a
 * timed sequence that takes the body away from physics, fixes the climbing speed and finally sets
 * canControl. From then on onFrame steers and climbs by moving the transform directly, until the
 * set height is nearly reached or a rock is hit. Both ends go through onGameEnd, which clears
 * canControl and so stops the movement.
 */
#include "level_play/SlimCharacter.h"

#include <algorithm>

#include "level_play/HapticManager.h"
#include "level_play/InLevelMiniTasks.h"
#include "level_play/ObstaclesSpawner.h"
#include "level_play/SkyChanger.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/math/NumberText.h"
#include "platform/services/Analytics.h"
#include "platform/store/SettingsStore.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"
#include "progression/CoinMath.h"
#include "progression/PersistedKeys.h"
#include "progression/UpgradeManager.h"
#include "screens/UIController.h"

namespace skytoss {

using namespace sky;

void SlimCharacter::onFirstFrame() {
  swerveInputSystem = component<SwerveInputSystem>();
  // Until the sequence picks a speed, this makes pace() return 1.
  climbSpeed = flySpeed;
}

float SlimCharacter::steeringGain() const {
  const UpgradeManager* upgrades = UpgradeManager::instance.tryGet();
  // Without an upgrade manager the drag speed is used unscaled.
  return dragSpeed * (upgrades ? upgrades->returnTheFlightSuitValue() : 1.0f);
}

// With flySpeed 10 and longestClimb 20, a climb of 400 needs 400 / 20 = 20 units per second, while
// a climb of 100 needs only 5 and stays at 10. The early return also keeps a zero limit out of the
// division.
float SlimCharacter::climbSpeedFor(float fromY, float toY) const {
  if (longestClimb <= 0) return flySpeed;
  return std::max(flySpeed, (toY - fromY) / longestClimb);
}

void SlimCharacter::onFrame() {
  Transform& t = transform();
  if (Input::pointerHeld() && canControl) {
    // The pixel delta is already per frame, so it is scaled by the fixed step, not the frame time.
    t.translate(Vector3(steeringGain() * swerveInputSystem->MoveFactorX() * Time::fixedStep(), 0, 0), Space::Self);
    // The move above is along the object's own x axis but the limits are in world x, so the
    // position is read back and clamped afterwards.
    Vector3 p = t.position();
    p.x = Mathf::clamp(p.x, xMin, xMax);
    t.setPosition(p);
  }
  const float maxHeight = UpgradeManager::instance->returnTheCurrentStrengthLevel();
  if (canControl && t.position().y <= maxHeight) t.setPosition(t.position() + Vector3(0, climbSpeed * Time::delta(), 0));
  // The climb counts as complete within 1 unit of the set height, and also if the last step
  // overshot it. The flag and canControl together keep the victory from being reported again on
  // later frames.
  if (maxHeight - t.position().y <= 1.0f && !hasReachedMaxDistance && canControl) {
    hasReachedMaxDistance = true;
    onGameEnd(true);
  }
}

void SlimCharacter::allowControl() { startSequence(delayedEnableControl()); }

Sequence SlimCharacter::delayedEnableControl() {
  co_await wait(0.5f);
  myAnimator->play("Fly");
  // onFrame will move the transform itself, so gravity and the speed left from the toss are
  // removed first; otherwise physics would go on moving the body as well.
  rb->setUseGravity(false);
  rb->setVelocity(Vector3::zero());
  rb->setAngularVelocity(Vector3::zero());
  rb->setLocks(MotionLocks::None);
  tweenWorldRotation(childCharacter->transform(), Vector3(-90, 0, 0), 0.2f);
  for (auto& trail : trails) trail->setActive(true);
  co_await wait(1.0f);
  // A high target is climbed faster, so every flight lasts seconds; the sky change and the obstacles
  // keep the same pace.
  const float from = transform().position().y;
  const float to = UpgradeManager::instance->returnTheCurrentStrengthLevel();
  climbSpeed = climbSpeedFor(from, to);
  // climbSpeed has to be set before this call because pace() is computed from it.
  if (SkyChanger* sky = SkyChanger::instance.tryGet()) sky->keepPace(from, to, pace());
  // Set last, so onFrame cannot start climbing before the speed and the sky change are settled.
  canControl = true;
}

void SlimCharacter::onGameEnd(bool isVictory) {
  const int level = Settings::getInt(PersistedKeys::currentLevel, 0);
  // The score is the height reached in whole metres: on a full climb, the height the reward pays for.
  const float height = isVictory ? UpgradeManager::instance->returnTheCurrentStrengthLevel() : transform().position().y;
  Analytics::current().levelFinished(isVictory, CoinMath::truncateSaturated(height), "Level" + toText(level));
  canControl = false;
  UIController::instance->showRewardPanel();
  InLevelMiniTasks::instance->onReachingMaxHeight(transform());
  SkyChanger::instance->disableAllClouds();
  parachute->setActive(true);
  // Holds the body in place on both axes of motion, moving and turning, now that onFrame no longer
  // drives it.
  rb->setLocks(MotionLocks::All);
  ObstaclesSpawner::instance->disableAllObstcales();
  HapticManager::instance->playTheSoftHaptics();
}

void SlimCharacter::registerType(TypeRegistry& r) {
  r.component<SlimCharacter>()
      .field("xMin", &SlimCharacter::xMin)
      .hint("Lowest world x the flyer can be steered to.")
      .field("xMax", &SlimCharacter::xMax)
      .hint("Highest world x the flyer can be steered to.")
      .field("flySpeed", &SlimCharacter::flySpeed)
      .hint("Climbing speed in units per second.")
      .field("dragSpeed", &SlimCharacter::dragSpeed)
      .hint("Steering gain: how far a sideways drag moves the flyer.")
      .field("longestClimb", &SlimCharacter::longestClimb)
      .hint("The most seconds a climb may take: a higher target is climbed faster. 0: always flySpeed.")
      .field("childCharacter", &SlimCharacter::childCharacter)
      .hint("The visible character model, a child of the flyer.")
      .field("parachute", &SlimCharacter::parachute)
      .hint("Parachute model, inactive until the end of the flight.")
      .field("myAnimator", &SlimCharacter::myAnimator)
      .hint("State machine that plays the \"Fly\" state.")
      .field("trails", &SlimCharacter::trails)
      .hint("Trail effects, inactive until control starts.")
      .field("rb", &SlimCharacter::rb)
      .hint("The flyer's rigid body.")
      .method("allowControl", &SlimCharacter::allowControl)
      .method("onGameEnd", &SlimCharacter::onGameEnd);
}

}  // namespace skytoss
