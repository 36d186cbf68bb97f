// SwerveInputSystem: turns horizontal pointer drags into a per-frame movement amount in pixels.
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
  float _lastFrameFingerPositionX = 0;
  float _moveFactorX = 0;

  /// Pixels the pointer moved in x this frame; 0 when not dragging.
  float MoveFactorX() const { return _moveFactorX; }

  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
