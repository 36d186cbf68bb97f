/*
 * Runs the power gauge until the first accepted tap. onFrame looks for a tap and hands it to
 * checkForInput, which lets one through: StopBar turns the needle's angle into currentPower, and
 * then the trampoline, the bottom panel and the tutorial are told, in that order. hasStopped is
 * the latch that keeps later taps from changing the result.
 */
#include "level_play/PowerBar.h"

#include <cmath>

#include "level_play/GameplayUiFeedback.h"
#include "level_play/HapticManager.h"
#include "level_play/SoundEffectTemplate.h"
#include "level_play/StartTheGame.h"
#include "level_play/TheTrampoline.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/math/NumberText.h"
#include "screens/UIController.h"

namespace skytoss {

using namespace sky;

namespace {
constexpr const char* SwingClip = "PowerBarAnim3D";
}

void PowerBar::onFirstFrame() {
  _animation->slot(SwingClip).setNormalizedSpeed(1.25f);
  _animation->play(SwingClip);
}

void PowerBar::onFrame() {
  // Held, not pressed: checkForInput guards repeats, and a press that began over the shop counts once
  // the pointer leaves it.
  if (Input::platform() == RuntimePlatform::DesktopTestHost && Input::pointerHeld() && !Input::pointerOverWidget()) {
    checkForInput();
    return;
  }
  if (Input::touchCount() >= 1) {
    const Touch& t = Input::touch(0);
    // Only the start of the first touch counts, so a finger that went down on a widget and slides
    // off it does not stop the bar.
    if (t.phase == TouchPhase::Began && !Input::pointerOverWidget(t.fingerId)) checkForInput();
  }
}

void PowerBar::checkForInput() {
  if (hasStopped) return;
  hasStopped = true;
  StopBar();
  TheTrampoline::instance->jumpNow();
  UIController::instance->moveTheBottomPanelOutOfTheWay();
  StartTheGame::instance->hideTutorial();
}

// Angles from 50 up are read as negative, so 350 becomes -10. The distance from zero is capped at
// 40 degrees and scaled to 0..100: 10 degrees gives 25, then 25 - 100 = -75, a bonus of 75; 40
// degrees or more gives 0.
float PowerBar::bonusForAngle(float z) {
  const float a = z >= 50.0f ? z - 360.0f : z;
  const float m = std::fabs(a) > 40.0f ? 40.0f : std::fabs(a);
  const float p = m / 40.0f * 100.0f;
  // Floor moves a negative value away from zero, so 0.1 degrees gives -99.75 and a bonus of 100,
  // while exactly 0 takes the fixed -99 and gives 99.
  const float q = p > 0.0f ? p - 100.0f : -99.0f;
  return static_cast<float>(std::abs(static_cast<int>(std::floor(q))));
}

void PowerBar::StopBar() {
  // Taken before the clip is stopped, so the result does not depend on where stopping leaves the
  // needle.
  const float z = transform().child(0).eulerAngles().z;
  currentPower = minPower + bonusForAngle(z);
  PowerText->text = toText(currentPower);
  if (SceneObject* caption = powerCaption.tryGet()) caption->setActive(true);
  _animation->stop();
  if (currentPower >= 93.0f) GameplayUiFeedback::instance->showWrongOrRightText(true);
  HapticManager::instance->playTheSoftHaptics();
  if (tapSfx) playSoundEffectTemplate(*tapSfx);
}

void PowerBar::registerType(TypeRegistry& r) {
  r.component<PowerBar>()
      .field("_animation", &PowerBar::_animation)
      .hint("Clip player that swings the needle (clip \"PowerBarAnim3D\").")
      .field("PowerText", &PowerBar::PowerText)
      .hint("Shows the power once the needle stops.")
      .field("powerCaption", &PowerBar::powerCaption)
      .hint("Caption shown next to the power once the needle stops; may be empty.")
      .field("minPower", &PowerBar::minPower)
      .hint("Base power added to the part that comes from the needle's angle.")
      .field("tapSfx", &PowerBar::tapSfx)
      .hint("Sound-effect template played on the stopping tap; may be empty.")
      .method("checkForInput", &PowerBar::checkForInput)
      .method("StopBar", &PowerBar::StopBar);
}

}  // namespace skytoss
