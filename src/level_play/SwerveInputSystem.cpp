/*
 * Measures a drag frame by frame: a press sets the reference x, each held frame stores the
 * distance from it and moves it on, and a release zeroes the result.
 */
#include "level_play/SwerveInputSystem.h"

#include "platform/content/TypeRegistry.h"
#include "platform/input/Input.h"

namespace skytoss {

using namespace sky;

void SwerveInputSystem::onFrame() {
  float x = sky::Input::pointerPosition().x;
  if (sky::Input::pointerPressed()) {
    // No distance is stored here, so a touch at a new place doesn't count as movement from the
    // previous one.
    _lastFrameFingerPositionX = x;
  } else if (sky::Input::pointerHeld()) {
    _moveFactorX = x - _lastFrameFingerPositionX;
    _lastFrameFingerPositionX = x;
  } else if (sky::Input::pointerReleased()) {
    _moveFactorX = 0;
  }
}

void SwerveInputSystem::registerType(TypeRegistry& r) {
  r.component<SwerveInputSystem>();
}

}  // namespace skytoss
