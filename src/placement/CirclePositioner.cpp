/*
 * Lays the children of an object out around a sphere volume, which supplies centre and radius.
 * ApplyPositioning drives the work: it takes the child list, has CreatePositions refill the
 * positions and rotations members, then writes both to the children as local values. DynamicAngle
 * supplies the step between neighbours. The two lists keep the last result until the next
 * computation, and GetOrientation reads from it in Dynamic mode.
 */
#include "placement/CirclePositioner.h"

#include "placement/PlacementMath.h"
#include "placement/PlacementVolume.h"
#include "placement/TransformExtensions.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/CheckedIndex.h"
#include "platform/core/Errors.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"

namespace skytoss {

using namespace sky;

std::vector<sky::Transform*> CirclePositioner::Children() const {
  return TransformExtensions::GetChildrenTransforms(*this, IncludeInactive);
}

// Inactive children count even when Children() leaves them out. With 5 children, 3 of them active,
// and IncludeInactive off, the Dynamic step stays a fifth of a turn and the last two places go
// unused.
int CirclePositioner::ChildCount() const {
  return static_cast<int>(TransformExtensions::GetChildrenTransforms(*this, true).size());
}

sky::SphereCollider* CirclePositioner::sphereCollider() { return placementVolume(*this, _sphereCollider); }

sky::SphereCollider& CirclePositioner::requireSphere() { return requirePlacementVolume(*this, _sphereCollider); }

float CirclePositioner::Radius() { return requireSphere().radius; }

// The result is a share of a turn, which CreatePositions multiplies by 360. In Dynamic mode 4
// children give 0.25, so 90 degrees; no children give 0 instead of a division by zero.
float CirclePositioner::DynamicAngle() {
  switch (m_PositionType) {
    case PositionType::Dynamic: {
      const int n = ChildCount();
      return n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
    }
    case PositionType::Angle: return CirclePositionValue;
    case PositionType::Distance: {
      // The arc length is divided by the circumference: a value of 1 on radius 2 gives 1 / 12.566,
      // about 0.08 of a turn or 29 degrees. The negated test also stops a NaN radius.
      const float r = Radius();
      // A circle without circumference has no step for an arc length.
      if (!(r > 0.0f))
        throw sky::ArgumentError(describe() + ": spacing by distance needs a sphere radius above 0.");
      return CirclePositionValue / (r * 6.2831855f);
    }
    default: return 0.1f;
  }
}

std::vector<Vector3> CirclePositioner::CreatePositions() {
  positions.clear();
  rotations.clear();
  const int n = ChildCount();
  // Required before the child count is tested, so a missing sphere is reported even on an object
  // without children.
  const Vector3 c = requireSphere().centre;
  if (n < 1) return positions;
  const float step = DynamicAngle() * 360.0f;
  const float r = Radius();
  const auto children = Children();
  for (int i = 0; i < n; ++i) {
    // The jitter limit scales with the step: 90 degrees with an offset of 0.1 allows 9 degrees
    // either way, drawn anew for each child.
    const float spread = step * RandomCirclePositionOffset;
    const float a = sky::Random::range(-spread, spread);
    const Vector3 p = jitter(RandomPositionOffset);
    const Vector3 o = jitter(RandomOrientationOffset);
    const float angle = circleAngle(step, RotationOffset, a, i);
    const Quaternion q = Quaternion::angleAxis(angle, Vector3::up());
    positions.push_back(c + pointOnCircle(r, angle) + p);
    Quaternion rot = q;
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
      // With a value of (0, 15, 0) the child at index 3 is turned 45 degrees about y, plus its
      // jitter.
      case OrientationType::Incremental: rot = Quaternion::euler(OrientationValue * static_cast<float>(i) + o); break;
      default: break;
    }
    // One rotation goes in per position; ApplyPositioning checks only positions.size() before it
    // reads both lists.
    rotations.push_back(rot);
  }
  return positions;
}

// Dynamic answers from the last computation, jitter included, so CreatePositions has to run first.
// Fixed and Incremental return the plain value without jitter.
Vector3 CirclePositioner::GetOrientation(int i) const {
  switch (m_OrientationType) {
    case OrientationType::None: {
      const auto children = Children();
      return checkedAt(children, i, *this, "children")->localEulerAngles();
    }
    case OrientationType::Dynamic:
      return checkedAt(rotations, i, *this, "rotations").eulerAngles();
    case OrientationType::Fixed: return OrientationValue;
    case OrientationType::Incremental: return OrientationValue * static_cast<float>(i);
    default: return {};
  }
}

void CirclePositioner::ApplyPositioning() {
  const auto children = Children();
  CreatePositions();
  for (size_t i = 0; i < children.size() && i < positions.size(); ++i) {
    children[i]->setLocalPosition(positions[i]);
    children[i]->setLocalRotation(rotations[i]);
  }
}

// As a trigger the sphere only marks out the circle and does not push bodies that touch it.
void CirclePositioner::onAuthoringReset() { ensurePlacementVolume(*this, _sphereCollider).trigger = true; }

// Each pass draws new jitter, so with non-zero limits the children move every frame.
void CirclePositioner::onFrame() {
  if (m_UpdateInRealtime) ApplyPositioning();
}

// Each names list follows the numeric enum values from 0, so a reordered enum needs its list
// reordered too.
void CirclePositioner::registerType(sky::TypeRegistry& r) {
  r.component<CirclePositioner>()
      .field("m_UpdateInRealtime", &CirclePositioner::m_UpdateInRealtime)
      .hint("Lay the children out again every frame while editing.")
      .group("Positioning")
      .field("m_PositionType", &CirclePositioner::m_PositionType)
      .names({"Dynamic", "Angle", "Distance"})
      .hint("How the step between children is found: the whole circle shared out, a set angle, or a set arc length.")
      .field("CirclePositionValue", &CirclePositioner::CirclePositionValue)
      .hint("Angle: the step as a share of a full turn. Distance: the arc length between neighbours.")
      .field("RandomPositionOffset", &CirclePositioner::RandomPositionOffset)
      .hint("Random position jitter per axis: each position moves by up to this much either way.")
      .field("RandomCirclePositionOffset", &CirclePositioner::RandomCirclePositionOffset)
      .range(0, 1)
      .hint("Random jitter along the circle, as a share of the step (0 to 1).")
      .group("Orientation")
      .field("m_OrientationType", &CirclePositioner::m_OrientationType)
      .names({"None", "Dynamic", "Fixed", "Incremental"})
      .hint("How each child is turned: left alone, a fixed rotation, or a step per child.")
      .field("OrientationValue", &CirclePositioner::OrientationValue)
      .hint("The fixed rotation, or the rotation step per child, in degrees.")
      .field("RandomOrientationOffset", &CirclePositioner::RandomOrientationOffset)
      .hint("Random rotation jitter per axis, in degrees.")
      .group("Ordering")
      .field("m_OrderType", &CirclePositioner::m_OrderType)
      .names({"Clockwise", "AntiClockwise"})
      .hint("Axis order; kept for the layout, the circle does not apply it.")
      .field("Reverse", &CirclePositioner::Reverse)
      .hint("Reverse order; kept for the layout, the circle does not apply it.")
      .field("CenterPositions", &CirclePositioner::CenterPositions)
      .hint("Centre the positions; kept for the layout, the circle does not apply it.")
      .field("IncludeInactive", &CirclePositioner::IncludeInactive)
      .hint("Place inactive children too.")
      .field("RotationOffset", &CirclePositioner::RotationOffset)
      .range(0, 1)
      .hint("Offset the rotation by a step.")
      .command("Apply", &CirclePositioner::ApplyPositioning);
}

}  // namespace skytoss
