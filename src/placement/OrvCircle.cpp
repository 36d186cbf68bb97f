/*
 * Rebuilds a ring of template copies around the object's origin. A run drops the old copies, fills
 * two parallel lists with a local position and a rotation per copy from the sphere collider's
 * radius, and then makes the copies from those lists. The frame hook repeats this in authoring
 * mode only; while playing, a run needs an explicit call.
 */
#include "placement/OrvCircle.h"

#include <cmath>

#include "placement/TemplateRun.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Mathf.h"

namespace skytoss {

using namespace sky;

// A collider of another shape fails the cast and leaves the cache empty, so the next call searches
// again.
sky::SphereCollider* OrvCircle::sphereCollider() {
  if (sky::SphereCollider* s = _sphereCollider.tryGet()) return s;
  auto* sphere = dynamic_cast<sky::SphereCollider*>(object().component<sky::Collider>());
  _sphereCollider = sphere;
  return sphere;
}

sky::SphereCollider& OrvCircle::requireSphere() {
  if (sky::SphereCollider* s = sphereCollider()) return *s;
  throw sky::MissingObjectError(describe() + " needs a SphereCollider on its object.");
}

void OrvCircle::Run() {
  // Old copies go before the template check, so a run without a Prefab still removes them and then
  // throws.
  removePreviousCopies(object(), gameObjects, Prefab.tryGet());
  if (!Prefab) throw sky::MissingObjectError(kMissingPrefabMessage);
  CreatePositions();
  CreateObjects();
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
  const float step = 360.0f / static_cast<float>(Count);
  // One draw changes every step alike, so the shift adds up around the circle: with Count 4,
  // RandomVariance 0.1 and no RotationOffset, v = 9 puts the copies at 0, 99, 198 and 297 degrees
  // and leaves a last gap of 63.
  const float v = sky::Random::range(-step * RandomVariance, step * RandomVariance);
  const float base = step * 0.5f * static_cast<float>(RotationOffset);
  for (int i = 0; i < Count; ++i) {
    const float angle = base + (step + v) * static_cast<float>(i);
    const float rad = angle * sky::Mathf::Deg2Rad;
    // Angle 0 lies on +z and 90 on +x; the sphere's own centre offset plays no part.
    positions.push_back({r * std::sin(rad), 0.0f, r * std::cos(rad)});
    rotations.push_back(Quaternion::angleAxis(angle, Vector3::up()));
  }
}

void OrvCircle::CreateObjects() {
  destroyChildrenAtEndOfFrame(object(), Prefab.tryGet());
  for (size_t i = 0; i < positions.size(); ++i) {
    sky::SceneObject& copy = copyUnder(*Prefab, object());
    copy.transform().setLocalPosition(positions[i]);
    if (FaceOutwards) copy.transform().setLocalRotation(rotations[i]);
    else copy.transform().setLocalEulerAngles({0, 0, 0});
    gameObjects.emplace_back(&copy);
  }
}

void OrvCircle::onAuthoringReset() {
  if (!sphereCollider()) _sphereCollider = &object().addComponent<sky::SphereCollider>();
}

void OrvCircle::onFirstFrame() {
  if (!sky::applicationIsPlaying()) return;
  // Switched off first, so the component stays off even if the missing sphere makes the next call
  // throw.
  setEnabled(false);
  requireSphere().setEnabled(false);
}

void OrvCircle::onFrame() {
  if (UpdateInRealTime && !sky::applicationIsPlaying()) Run();
}

void OrvCircle::registerType(sky::TypeRegistry& r) {
  r.component<OrvCircle>()
      .field("DestroyOnStart", &OrvCircle::DestroyOnStart)
      .field("Prefab", &OrvCircle::Prefab)
      .field("gameObjects", &OrvCircle::gameObjects)
      .field("RotationOffset", &OrvCircle::RotationOffset)
      .field("Count", &OrvCircle::Count)
      .field("RandomVariance", &OrvCircle::RandomVariance)
      .field("FaceOutwards", &OrvCircle::FaceOutwards)
      .field("UpdateInRealTime", &OrvCircle::UpdateInRealTime)
      .method("Run", &OrvCircle::Run);
}

}  // namespace skytoss
