#include "level_play/SwerveInputSystem.h"

#include "platform/content/TypeRegistry.h"
#include "platform/input/Input.h"

namespace skytoss {

using namespace sky;

float SwerveInputSystem::referencePixelsPerPixel() {
  const float width = sky::Input::screenSize().x;
  return width > 0 ? referenceWidth / width : 1.0f;
}

void SwerveInputSystem::onFrame() {
  // Screen pixels would make the same swipe steer three times as far on a phone as in a window.
  const float x = sky::Input::pointerPosition().x * referencePixelsPerPixel();
  if (sky::Input::pointerPressed()) {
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
