// OrvCircle: places copies of one object template evenly on a horizontal circle of the sphere volume's radius.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"

namespace sky {
class TypeRegistry;
}

namespace skytoss {

/// A level-design tool for authoring mode: "Run" replaces the previous copies with Count copies around the
/// object's origin, optionally facing outwards. While playing it switches itself and its sphere volume off
/// before the first frame.
class OrvCircle : public sky::Component {
  SKY_COMPONENT(OrvCircle)

 public:
  /// Never set: the circle always copies Prefab.
  bool UseChildren = false;
  /// At the end of a run while playing, destroy this component and its sphere volume.
  bool DestroyOnStart = true;
  /// The template to copy.
  sky::Ref<sky::SceneObject> Prefab;
  /// The copies made by the last run.
  std::vector<sky::Ref<sky::SceneObject>> gameObjects;
  /// 1 turns the whole circle by half a step.
  int RotationOffset = 0;
  /// Number of copies.
  int Count = 4;
  /// Limit of the random change of the step, as a fraction of the step (one draw per run).
  float RandomVariance = 0;
  /// Turn each copy so that its forward axis points away from the centre.
  bool FaceOutwards = false;
  /// The positions of the last run, local to this object, and the rotation belonging to each.
  std::vector<sky::Vector3> positions;
  std::vector<sky::Quaternion> rotations;
  /// Rebuild every frame in authoring mode, as the grid does.
  bool UpdateInRealTime = false;

  /// The cached sphere volume, else the object's collider when it is a sphere (cached); nullptr when none.
  sky::SphereCollider* sphereCollider();
  /// Removes the previous copies and places a new circle (the authoring command "Run").
  void Run();

  bool runsInAuthoring() const override { return true; }
  void onAuthoringReset() override;
  void onFirstFrame() override;
  void onFrame() override;

  static void registerType(sky::TypeRegistry& r);

 private:
  sky::SphereCollider& requireSphere();
  void CreatePositions();
  void CreateObjects();
  sky::Ref<sky::SphereCollider> _sphereCollider;
};

}  // namespace skytoss
