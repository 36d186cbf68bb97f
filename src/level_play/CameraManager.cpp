/*
 * Hands the view from the launcher's camera rig to the flyer's. focusOnLaunched starts a delayed
 * turn of the rig, whose completion calls onCameraPanDone to switch rigs and give the player
 * control.
 */
#include "level_play/CameraManager.h"

#include "level_play/SlimCharacter.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "platform/time/Time.h"
#include "platform/tween/Tween.h"

namespace skytoss {

using namespace sky;

void CameraManager::focusOnLaunched() {
  Transform& rig = camForFatty->transform();
  const Vector3 e = rig.eulerAngles();
  // The tween may outlive this component, so the callback holds a Ref and checks it instead of
  // capturing this.
  Ref<CameraManager> self(this);
  // Negates the heading, for example 30 to -30 degrees. Unscaled time keeps the turn's length
  // independent of the game speed, which is reset only at its end.
  tweenWorldRotation(rig, Vector3(e.x, -e.y, e.z), 1.0f)
      .withDelay(0.5f)
      .onUnscaledTime()
      .whenComplete([self] {
        if (CameraManager* m = self.tryGet()) m->onCameraPanDone();
      });
}

void CameraManager::onCameraPanDone() {
  Time::setScale(1.0f);
  camForSkinny->setActive(true);
  camForFatty->setActive(false);
  SlimCharacter::instance->allowControl();
}

void CameraManager::registerType(TypeRegistry& r) {
  r.component<CameraManager>()
      .field("camForFatty", &CameraManager::camForFatty)
      .hint("Camera rig that frames the strong character and the launcher; active at the start.")
      .field("camForSkinny", &CameraManager::camForSkinny)
      .hint("Camera rig that follows the flyer; inactive until the hand-over.")
      .method("focusOnLaunched", &CameraManager::focusOnLaunched)
      .method("onCameraPanDone", &CameraManager::onCameraPanDone);
}

}  // namespace skytoss
