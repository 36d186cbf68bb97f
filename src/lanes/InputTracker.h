// InputTracker: turns a horizontal drag into a steering value in -1..1, tracking the drag's direction.
#pragma once
#include <cstdint>

#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Publishes the steering value in the class-wide `_X`.
class InputTracker : public sky::Component {
  SKY_COMPONENT(InputTracker)

 public:
  /// Direction of the last pointer movement.
  enum class MoveDir : int32_t { still = 0, left = 1, right = 2 };

  /// The steering value: -1 full left, 1 full right.
  static float _X;
  /// Fraction of the screen width over which the value grows from 0 to +-1 (half of it to each side).
  float inputAccArea = 0;
  /// Authored, not applied: every comparison uses the drag origin with no margin.
  float deadZone = 0;
  MoveDir moveDir = MoveDir::still;
  float screenWidth = 0;
  float inputAccHalfArea = 0;
  float inputOriginRef = 0;
  float lastPos = 0;

  /// Starts a new drag direction at the current pointer.
  void reset(MoveDir dir);
  bool movingRight() const;
  bool movingLeft() const;
  bool wasMovingRight() const { return moveDir == MoveDir::right; }
  bool wasMovingLeft() const { return moveDir == MoveDir::left; }
  bool ApprovedInputR() const;
  bool ApprovedInputL() const;

  void onCreated() override;
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);

 private:
  float fraction(float x) const;
};

}  // namespace skytoss
