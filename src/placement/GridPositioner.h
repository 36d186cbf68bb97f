// GridPositioner: spreads the children of its object over a grid of cells inside the box volume on it.
#pragma once
#include <cstdint>
#include <vector>

#include "placement/IPositionable.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"

namespace sky {
class TypeRegistry;
}

namespace skytoss {

/// Places existing children on a grid with optional centring, jitter, clamping and orientation modes.
/// Runs in authoring mode and while playing; "Apply" is its authoring command.
class GridPositioner : public sky::Component, public IPositionable {
  SKY_COMPONENT(GridPositioner)

 public:
  /// How PositionValue is read.
  enum class PositionType : int32_t { Grid = 0, Distance = 1 };
  /// How each child's rotation is set.
  enum class OrientationType : int32_t { None = 0, Fixed = 1, Incremental = 2 };
  /// Stored for authors; the cell order is always x, then z, then y.
  enum class OrderType : int32_t { XYZ = 0, XZY = 1, YXZ = 2, YZX = 3, ZXY = 4, ZYX = 5 };

  /// Re-apply the layout every frame.
  bool m_UpdateInRealtime = false;
  // Positioning.
  PositionType m_PositionType = PositionType::Grid;
  /// Grid: cells per axis (fractions dropped); Distance: the wanted distance between cells per axis.
  sky::Vector3 PositionValue;
  /// Jitter limits per axis.
  sky::Vector3 RandomPositionOffset;
  // Orientation.
  OrientationType m_OrientationType = OrientationType::None;
  /// The fixed rotation, or the rotation step per child index (Euler degrees).
  sky::Vector3 OrientationValue;
  /// Stored for authors; the grid adds no random turn.
  sky::Vector3 RandomOrientationOffset;
  // Ordering.
  OrderType m_OrderType = OrderType::XYZ;
  /// Stored for authors; the cell order is never reversed.
  bool Reverse = false;
  /// Centre partly filled rows and layers inside the box.
  bool CenterPositions = false;
  /// Count and place inactive children too.
  bool IncludeInactive = false;
  /// Clamp every position into the box.
  bool ClampWithinBounds = false;

  bool UpdateInRealtime() const override { return m_UpdateInRealtime; }
  /// The child list with IncludeInactive.
  std::vector<sky::Transform*> Children() const;
  int ChildCount() const;
  /// The cached box volume, else the object's collider when it is a box (cached); nullptr when there is none.
  sky::BoxCollider* boxCollider();
  /// Cells per axis (whole numbers stored as floats).
  sky::Vector3 Count();
  /// Distance between neighbouring cells per axis.
  sky::Vector3 Spacing();
  int TotalCount() const override;

  /// The local positions in cell order (x fastest, then z, then y), with fresh jitter.
  std::vector<sky::Vector3> CreatePositions();
  std::vector<sky::Vector3> GetPositions() override { return CreatePositions(); }
  /// Always zero: the grid answers positions only through the list.
  sky::Vector3 GetPosition(int i) override { return {}; }
  /// The cell at column x, layer y, row z, with jitter but without centring or clamping.
  sky::Vector3 GetPosition(int x, int y, int z);
  /// The local Euler angles for child i.
  sky::Vector3 GetOrientation(int i) const;
  /// Moves the children to the layout (the authoring command "Apply").
  void ApplyPositioning() override;

  bool runsInAuthoring() const override { return true; }
  void onAuthoringReset() override;
  void onFirstFrame() override;
  void onFrame() override;

  static void registerType(sky::TypeRegistry& r);

 private:
  /// The box volume, or MissingObjectError naming this component.
  sky::BoxCollider& requireBox();
  sky::Ref<sky::BoxCollider> _boxCollider;
};

}  // namespace skytoss
