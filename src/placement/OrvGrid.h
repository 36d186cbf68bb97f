// OrvGrid: fills the box volume on its object with copies of one object template, one per grid cell.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"

namespace sky {
class TypeRegistry;
}

namespace skytoss {

/// A level-design tool for authoring mode: "Run" replaces the previous copies with one copy per cell, set by
/// spacing (Padding) or by count. While playing it switches itself and its box volume off before the first frame.
class OrvGrid : public sky::Component {
  SKY_COMPONENT(OrvGrid)

 public:
  /// Never set: the grid always copies Prefab.
  bool UseChildren = false;
  /// At the end of a run while playing, destroy this component and its box volume.
  bool DestroyOnStart = true;
  /// The template to copy.
  sky::Ref<sky::SceneObject> Prefab;
  /// The copies made by the last run.
  std::vector<sky::Ref<sky::SceneObject>> gameObjects;
  /// Distance between neighbouring cells per axis; a run in count mode overwrites it.
  sky::Vector3 Padding{1, 2, 1};
  /// Jitter limits per axis.
  sky::Vector3 RandomVariance;
  /// Take the cells per axis from Count instead of from Padding.
  bool UseCount = false;
  /// Cells per axis in count mode; a run stores it back as whole numbers of at least 1.
  sky::Vector3 Count{3, 1, 3};
  /// The cell positions of the last run, local to this object.
  std::vector<sky::Vector3> positions;
  /// Rebuild every frame in authoring mode.
  bool UpdateInRealTime = false;

  /// The cached box volume, else the object's collider when it is a box (cached); nullptr when none.
  sky::BoxCollider* boxCollider();
  /// Removes the previous copies and builds the grid (the authoring command "Run").
  void Run();
  /// The cell positions (x slowest, z fastest), jittered and clamped into the box; writes Padding and Count
  /// in count mode.
  std::vector<sky::Vector3> CreatePositions();

  bool runsInAuthoring() const override { return true; }
  void onAuthoringReset() override;
  void onFirstFrame() override;
  void onFrame() override;

  static void registerType(sky::TypeRegistry& r);

 private:
  sky::BoxCollider& requireBox();
  void CreateObjects();
  sky::Ref<sky::BoxCollider> _boxCollider;
};

}  // namespace skytoss
