/*
 * Lays children out on a circle in the local x-z plane, taking centre and radius from the sphere
 * collider on the same object. ApplyPositioning gathers the children, has CreatePositions refill
 * the shared positions and rotations lists, then copies entry i of both to child i. The angular
 * step comes from DynamicAngle as a fraction of a turn. The number of places counts inactive
 * children too, while the children actually moved follow IncludeInactive, so the two can differ.
 */
#include "placement/CirclePositioner.h"

#include <cmath>

#include "placement/PlacementMath.h"
#include "placement/TransformExtensions.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/CheckedIndex.h"
#include "platform/core/Errors.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Mathf.h"

namespace skytoss {

using namespace sky;

std::vector<sky::Transform*> CirclePositioner::Children() const {
  return TransformExtensions::GetChildrenTransforms(*this, IncludeInactive);
}

int CirclePositioner::ChildCount() const {
  return static_cast<int>(TransformExtensions::GetChildrenTransforms(*this, true).size());
}

sky::SphereCollider* CirclePositioner::sphereCollider() {
  if (sky::SphereCollider* s = _sphereCollider.tryGet()) return s;
  // A collider of another shape fails the cast and gives nullptr; an empty cache is looked up
  // again on the next call.
  auto* sphere = dynamic_cast<sky::SphereCollider*>(object().component<sky::Collider>());
  _sphereCollider = sphere;
  return sphere;
}

// For callers that can't work without the sphere: it throws instead of returning null.
sky::SphereCollider& CirclePositioner::requireSphere() {
  if (sky::SphereCollider* s = sphereCollider()) return *s;
  throw sky::MissingObjectError(describe() + " needs a SphereCollider on its object.");
}

float CirclePositioner::Radius() { return requireSphere().radius; }

float CirclePositioner::DynamicAngle() {
  switch (m_PositionType) {
    case PositionType::Dynamic: {
      const int n = ChildCount();
      // Four children give 0.25, a quarter turn each; with no children the result is 0 instead of
      // a division by zero.
      return n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
    }
    case PositionType::Angle: return CirclePositionValue;
    case PositionType::Distance: {
      const float r = Radius();
      // A circle without circumference has no step for an arc length.
      if (!(r > 0.0f))
        throw sky::ArgumentError(describe() + ": spacing by distance needs a sphere radius above 0.");
      // Arc length divided by circumference: a length of 3.14 on radius 1 gives about 0.5, half a
      // turn.
      return CirclePositionValue / (r * 6.2831855f);
    }
    // A stored value outside the enum falls back to ten places per turn.
    default: return 0.1f;
  }
}

std::vector<Vector3> CirclePositioner::CreatePositions() {
  positions.clear();
  rotations.clear();
  const int n = ChildCount();
  // Read before the check for children, so a missing sphere throws even when there is nothing to
  // place.
  const Vector3 c = requireSphere().centre;
  if (n < 1) return positions;
  const float step = DynamicAngle() * 360.0f;
  const float r = Radius();
  // With a step of 90 degrees, a RotationOffset of 1 starts the layout at 45 degrees and 2 starts
  // it at 90.
  const float base = step * 0.5f * static_cast<float>(RotationOffset);
  const auto children = Children();
  for (int i = 0; i < n; ++i) {
    const float spread = step * RandomCirclePositionOffset;
    const float a = sky::Random::range(-spread, spread);
    const Vector3 p = jitter(RandomPositionOffset);
    const Vector3 o = jitter(RandomOrientationOffset);
    const float angle = base + (step + a) * static_cast<float>(i);
    const Quaternion q = Quaternion::angleAxis(angle, Vector3::up());
    const float rad = angle * sky::Mathf::Deg2Rad;
    // Angle 0 lies on +z and growing angles turn towards +x: radius 2 at 90 degrees gives (2, 0,
    // 0) from the centre, before jitter.
    positions.push_back(c + Vector3{r * std::sin(rad), 0.0f, r * std::cos(rad)} + p);
    Quaternion rot = q;
    // Dynamic turns each child by its own angle on the circle. None keeps the child's present
    // rotation and takes no orientation jitter; the other modes add it.
    switch (m_OrientationType) {
      case OrientationType::Dynamic: rot = Quaternion::euler(q.eulerAngles() + o); break;
      case OrientationType::None:
        // With inactive children left out, the places past the child list belong to no child; they keep
        // no rotation instead of failing the whole layout.
        rot = static_cast<size_t>(i) < children.size()
                  ? Quaternion::euler(children[static_cast<size_t>(i)]->localEulerAngles())
                  : Quaternion::identity();
        break;
      case OrientationType::Fixed: rot = Quaternion::euler(OrientationValue + o); break;
      case OrientationType::Incremental: rot = Quaternion::euler(OrientationValue * static_cast<float>(i) + o); break;
      default: break;
    }
    // One rotation is stored for each position, so ApplyPositioning can use the same index for
    // both lists.
    rotations.push_back(rot);
  }
  return positions;
}

Vector3 CirclePositioner::GetOrientation(int i) const {
  switch (m_OrientationType) {
    case OrientationType::None: {
      const auto children = Children();
      return checkedAt(children, i, *this, "children")->localEulerAngles();
    }
    case OrientationType::Dynamic:
      // Uses the rotations of the last CreatePositions call, so a layout must have been computed
      // first.
      return checkedAt(rotations, i, *this, "rotations").eulerAngles();
    case OrientationType::Fixed: return OrientationValue;
    case OrientationType::Incremental: return OrientationValue * static_cast<float>(i);
    default: return {};
  }
}

void CirclePositioner::ApplyPositioning() {
  const auto children = Children();
  CreatePositions();
  // Places are handed out in child-list order. With four children, one of them inactive and left
  // out, the step in Dynamic mode stays 90 degrees: the three others take 0, 90 and 180, and the
  // gap falls at the end.
  for (size_t i = 0; i < children.size() && i < positions.size(); ++i) {
    // Positions are built from the collider's local centre, so they are set as local values.
    children[i]->setLocalPosition(positions[i]);
    children[i]->setLocalRotation(rotations[i]);
  }
}

void CirclePositioner::onAuthoringReset() {
  sky::SphereCollider* sphere = sphereCollider();
  if (!sphere) {
    sphere = &object().addComponent<sky::SphereCollider>();
    _sphereCollider = sphere;
  }
  // As a trigger the sphere supplies centre and radius without pushing bodies away.
  sphere->trigger = true;
}

void CirclePositioner::onFrame() {
  // Each call draws new random offsets, so with jitter limits above 0 the children move every
  // frame.
  if (m_UpdateInRealtime) ApplyPositioning();
}

void CirclePositioner::registerType(sky::TypeRegistry& r) {
  r.component<CirclePositioner>()
      .field("m_UpdateInRealtime", &CirclePositioner::m_UpdateInRealtime)
      .field("m_PositionType", &CirclePositioner::m_PositionType)
      .field("CirclePositionValue", &CirclePositioner::CirclePositionValue)
      .field("RandomPositionOffset", &CirclePositioner::RandomPositionOffset)
      .field("RandomCirclePositionOffset", &CirclePositioner::RandomCirclePositionOffset)
      .field("m_OrientationType", &CirclePositioner::m_OrientationType)
      .field("OrientationValue", &CirclePositioner::OrientationValue)
      .field("RandomOrientationOffset", &CirclePositioner::RandomOrientationOffset)
      .field("m_OrderType", &CirclePositioner::m_OrderType)
      .field("Reverse", &CirclePositioner::Reverse)
      .field("CenterPositions", &CirclePositioner::CenterPositions)
      .field("IncludeInactive", &CirclePositioner::IncludeInactive)
      .field("RotationOffset", &CirclePositioner::RotationOffset)
      .method("Apply", &CirclePositioner::ApplyPositioning);
}

}  // namespace skytoss
