// CirclePositioner: places the children of its object on a horizontal circle given by the sphere volume on it.
#pragma once
#include <cstdint>
#include <vector>

#include "placement/IPositionable.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"

namespace sky {
class TypeRegistry;
}

namespace skytoss {

/// One child per angular step around the sphere volume's centre, with angle, position and orientation jitter.
/// Runs in authoring mode and while playing; "Apply" is its authoring command.
class CirclePositioner : public sky::Component, public IPositionable {
  SKY_COMPONENT(CirclePositioner)

 public:
  /// How the angular step is found.
  enum class PositionType : int32_t { Dynamic = 0, Angle = 1, Distance = 2 };
  /// How each child is turned.
  enum class OrientationType : int32_t { None = 0, Dynamic = 1, Fixed = 2, Incremental = 3 };
  /// Stored for authors; places always follow growing angles.
  enum class OrderType : int32_t { Clockwise = 0, AntiClockwise = 1 };

  /// Re-apply the layout every frame.
  bool m_UpdateInRealtime = false;
  // Positioning.
  PositionType m_PositionType = PositionType::Dynamic;
  /// Angle: the step as a fraction of a full turn; Distance: the wanted arc length between neighbours.
  float CirclePositionValue = 0;
  /// Position jitter limits.
  sky::Vector3 RandomPositionOffset;
  /// Angular jitter limit as a fraction of the step (0 to 1).
  float RandomCirclePositionOffset = 0;
  // Orientation.
  OrientationType m_OrientationType = OrientationType::None;
  /// Fixed rotation, or rotation step per child index (Euler degrees).
  sky::Vector3 OrientationValue;
  /// Orientation jitter limits (degrees).
  sky::Vector3 RandomOrientationOffset;
  // Ordering: the order, reverse and centring flags are stored for authors and not applied.
  OrderType m_OrderType = OrderType::Clockwise;
  bool Reverse = false;
  bool CenterPositions = false;
  /// The child list includes inactive children.
  bool IncludeInactive = false;
  /// 1 turns the whole layout by half a step.
  int RotationOffset = 0;

  bool UpdateInRealtime() const override { return m_UpdateInRealtime; }
  /// The child list with IncludeInactive.
  std::vector<sky::Transform*> Children() const;
  /// Every direct child, active or not, whatever IncludeInactive says.
  int ChildCount() const;
  /// The cached sphere volume, else the object's collider when it is a sphere (cached); nullptr when none.
  sky::SphereCollider* sphereCollider();
  int TotalCount() const override { return ChildCount(); }
  int Count() const { return ChildCount(); }
  /// The sphere volume's radius.
  float Radius();
  /// The angular step as a fraction of a full turn.
  float DynamicAngle();
  float Spacing() { return DynamicAngle(); }

  /// Recomputes positions and rotations and returns the positions.
  std::vector<sky::Vector3> CreatePositions();
  std::vector<sky::Vector3> GetPositions() override { return CreatePositions(); }
  /// Always zero.
  sky::Vector3 GetPosition(int i) override { return {}; }
  /// The Euler angles for index i by the orientation mode (the placement itself does not use it).
  sky::Vector3 GetOrientation(int i) const;
  /// Moves the children onto the circle (the authoring command "Apply").
  void ApplyPositioning() override;

  /// The last computation.
  const std::vector<sky::Vector3>& Positions() const { return positions; }
  const std::vector<sky::Quaternion>& Rotations() const { return rotations; }

  bool runsInAuthoring() const override { return true; }
  void onAuthoringReset() override;
  void onFrame() override;

  static void registerType(sky::TypeRegistry& r);

 private:
  sky::SphereCollider& requireSphere();
  sky::Ref<sky::SphereCollider> _sphereCollider;
  std::vector<sky::Vector3> positions;
  std::vector<sky::Quaternion> rotations;
};

}  // namespace skytoss
