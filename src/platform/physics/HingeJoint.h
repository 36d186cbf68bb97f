// HingeJoint: pins a body to the world or to another body so that it only turns about one axis.
#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vector3.h"

namespace sky {

class RigidBody;

/// A hinge on the RigidBody of its object. Call apply() after changing fields.
class HingeJoint : public Component {
  SKY_COMPONENT(HingeJoint)

 public:
  /// The other body; empty pins to the world.
  Ref<RigidBody> connectedBody;
  /// Pivot in this object's local space.
  Vector3 anchor;
  /// Turning axis in this object's local space.
  Vector3 axis = Vector3::right();
  bool useLimits = false;
  /// Limits in degrees, relative to the placement when the joint was made.
  float minAngle = -45;
  float maxAngle = 45;

  /// Current angle in degrees (0 when the joint is not built).
  float angle() const;
  void apply();

  void onEnabled() override;
  void onDisabled() override;
};

}  // namespace sky
