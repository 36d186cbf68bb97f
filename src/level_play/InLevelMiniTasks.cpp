/*
 * Drives the decorations around the flight. While the flyer has control, each frame shows the
 * height marker, lifts it with the flyer and rewrites its label. The camera shake and the switch
 * from motion lines to confetti run only when other code calls for them.
 */
#include "level_play/InLevelMiniTasks.h"

#include <climits>
#include <cmath>

#include "level_play/SlimCharacter.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "platform/math/NumberText.h"
#include "platform/tween/TweenList.h"

namespace skytoss {

using namespace sky;

void InLevelMiniTasks::onFirstFrame() {
  // Gives the marker the camera's orientation so its text faces the view. It is copied once, so
  // later camera turns are not followed.
  heightIndicator->transform().setEulerAngles(camForSkinny->transform().eulerAngles());
}

std::string InLevelMiniTasks::heightText(float y) {
  const float h = y + 10.0f;
  // Saturated: heights reach 1e12, far past what a 32-bit integer holds.
  int whole = 0;
  // NaN is tested first because it fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(h)) whole = 0;
  else if (h >= 2147483647.0f) whole = INT_MAX;
  else if (h <= -2147483648.0f) whole = INT_MIN;
  else whole = static_cast<int>(h);
  // A flyer at y = 5.7 gives 15.7 and reads "15m"; y = -10.5 gives -0.5 and reads "0m".
  return toText(whole) + "m";
}

void InLevelMiniTasks::onFrame() {
  // Without control nothing is updated: the marker is not shown before the flight, and afterwards
  // stays where it last was.
  if (!SlimCharacter::instance->canControl) return;
  heightIndicator->setActive(true);
  const float y = SlimCharacter::instance->transform().position().y;
  Transform& marker = heightIndicator->transform();
  const Vector3 p = marker.position();
  // Only the height follows the flyer; x and z keep the marker's own values.
  marker.setPosition(Vector3(p.x, y + 10.0f, p.z));
  heightLabel->text = heightText(y);
}

void InLevelMiniTasks::onReachingMaxHeight(Transform&) {
  motionLines->setActive(false);
  winConfetti->setActive(true);
}

void InLevelMiniTasks::shakeTheCam() { camForSkinny->object().expectComponent<TweenList>().restartTweens("Shake"); }

void InLevelMiniTasks::registerType(TypeRegistry& r) {
  r.component<InLevelMiniTasks>()
      .field("motionLines", &InLevelMiniTasks::motionLines)
      .hint("Speed-lines effect shown during the flight.")
      .field("winConfetti", &InLevelMiniTasks::winConfetti)
      .hint("Confetti effect, inactive until the level is won.")
      .field("heightIndicator", &InLevelMiniTasks::heightIndicator)
      .hint("The floating height marker, inactive until the flight.")
      .field("heightLabel", &InLevelMiniTasks::heightLabel)
      .hint("The text on the height marker.")
      .field("camForSkinny", &InLevelMiniTasks::camForSkinny)
      .hint("The camera that follows the flyer; its tween list needs a tween with the id \"Shake\".")
      .method("shakeTheCam", &InLevelMiniTasks::shakeTheCam);
}

}  // namespace skytoss
