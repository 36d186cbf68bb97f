/*
 * Fills a circle with copies of a prefab, using a sphere volume for the radius. Run is the whole
 * cycle: it clears the earlier copies, computes positions and rotations, then creates one copy per
 * position. CreateObjects reads the lists that CreatePositions leaves behind, so that order
 * matters. In authoring mode the cycle can repeat every frame; in play the component switches
 * itself off on its first frame.
 */
#include "placement/OrvCircle.h"

#include "placement/PlacementMath.h"
#include "placement/PlacementVolume.h"
#include "placement/TemplateRun.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace skytoss {

using namespace sky;

sky::SphereCollider* OrvCircle::sphereCollider() { return placementVolume(*this, _sphereCollider); }

sky::SphereCollider& OrvCircle::requireSphere() { return requirePlacementVolume(*this, _sphereCollider); }

void OrvCircle::Run() {
  // Comes before the Prefab check, so it is called even when the run then throws.
  removePreviousCopies(object(), gameObjects, Prefab.tryGet());
  if (!Prefab) throw sky::MissingObjectError(kMissingPrefabMessage);
  CreatePositions();
  CreateObjects();
  // Removal waits for the end of the frame, so this object is still valid while Run returns.
  if (DestroyOnStart && sky::applicationIsPlaying()) {
    sky::destroyAtEndOfFrame(requireSphere());
    sky::destroyAtEndOfFrame(*this);
  }
}

void OrvCircle::CreatePositions() {
  positions.clear();
  rotations.clear();
  const float r = requireSphere().radius;
  // Below one copy there is no step to divide the turn by.
  if (Count < 1) return;
  // A Count of 8 gives steps of 45 degrees.
  const float step = 360.0f / static_cast<float>(Count);
  // One draw serves the whole circle, whereas CirclePositioner draws one for each child.
  const float v = sky::Random::range(-step * RandomVariance, step * RandomVariance);
  for (int i = 0; i < Count; ++i) {
    const float angle = circleAngle(step, RotationOffset, v, i);
    positions.push_back(pointOnCircle(r, angle));
    rotations.push_back(Quaternion::angleAxis(angle, Vector3::up()));
  }
}

void OrvCircle::CreateObjects() {
  // Has to precede the loop, or the new copies would be among the children it goes through.
  destroyChildrenAtEndOfFrame(object(), Prefab.tryGet());
  for (size_t i = 0; i < positions.size(); ++i) {
    sky::SceneObject& copy = copyUnder(*Prefab, object());
    copy.transform().setLocalPosition(positions[i]);
    // Without FaceOutwards the local rotation is set to zero, so a copy lines up with its parent
    // whatever rotation the prefab has.
    if (FaceOutwards) copy.transform().setLocalRotation(rotations[i]);
    else copy.transform().setLocalEulerAngles({0, 0, 0});
    // The list carries the copies over to the next Run, which hands it to removePreviousCopies.
    gameObjects.emplace_back(&copy);
  }
}

void OrvCircle::onAuthoringReset() { ensurePlacementVolume(*this, _sphereCollider); }

void OrvCircle::onFirstFrame() {
  if (!sky::applicationIsPlaying()) return;
  setEnabled(false);
  requireSphere().setEnabled(false);
}

// While enabled in authoring mode, this replaces the copies every frame, so changes made to a
// single copy do not last.
void OrvCircle::onFrame() {
  if (UpdateInRealTime && !sky::applicationIsPlaying()) Run();
}

void OrvCircle::registerType(sky::TypeRegistry& r) {
  r.component<OrvCircle>()
      .field("DestroyOnStart", &OrvCircle::DestroyOnStart)
      .hint("Destroy this component and the collider after we're done.")
      .field("Prefab", &OrvCircle::Prefab)
      .hint("The object we're trying to create.")
      .field("gameObjects", &OrvCircle::gameObjects)
      .hidden()
      .field("RotationOffset", &OrvCircle::RotationOffset)
      .range(0, 1)
      .hint("Offset the rotation by a step.")
      .field("Count", &OrvCircle::Count)
      .range(1, 360)
      .hint("The total number of objects.")
      .field("RandomVariance", &OrvCircle::RandomVariance)
      .range(0, 1)
      .hint("How much variance there is within the circle.")
      .field("FaceOutwards", &OrvCircle::FaceOutwards)
      .hint("Determines whether each object should be rotated to face outwards from the center.")
      .field("UpdateInRealTime", &OrvCircle::UpdateInRealTime)
      .hint("Run automatically. (Right-click the script name to Run manually)")
      .command("Run", &OrvCircle::Run);
}

}  // namespace skytoss
