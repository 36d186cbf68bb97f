// SwerveInputSystem: turns horizontal pointer drags into a per-frame movement amount in pixels of a
// play area of the reference width, so a drag across the same share of any screen steers as far.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The pointer's x change since the previous frame of the current drag.
class SwerveInputSystem : public sky::Component {
  SKY_COMPONENT(SwerveInputSystem)

 public:
  /// The play-area width the drag is measured in (the desktop window's): a phone's 1170 pixels or a
  /// small window's 405 all count as this many.
  static constexpr float referenceWidth = 540.0f;

  float _lastFrameFingerPositionX = 0;
  float _moveFactorX = 0;

  /// Reference pixels the pointer moved in x this frame; 0 when not dragging.
  float MoveFactorX() const { return _moveFactorX; }
  /// Reference pixels per pixel of the screen now.
  static float referencePixelsPerPixel();

  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
