// TraverseSpline: carries its object along a road's spline points at a constant speed.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/RigidBody.h"
#include "spline/MeshDataHolder.h"
#include "spline/Notification.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Moves from spline point to spline point, halting while a "walls" obstacle is too close ahead.
class TraverseSpline : public sky::Component {
  SKY_COMPONENT(TraverseSpline)

 public:
  sky::Ref<MeshDataHolder> road;
  /// The body of the first child of the first child; only swept, never moved.
  sky::Ref<sky::RigidBody> playerCharacter;
  float traversalSpeed = 0;
  float sweepDist = 0;
  int currentSplinePoint = 0;
  float lerpPecent = 0;
  bool atTheLastSplinePoint = false;

  /// Raised once by each traverser that reaches its last spline point.
  static Notification OnFinish;

  void onCreated() override;
  void onFirstFrame() override;
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);

 private:
  bool NothingToTraverse() const;
  void UpdateTarget();
  void Finish();
  bool BlockedByWall(float dt) const;
};

}  // namespace skytoss
