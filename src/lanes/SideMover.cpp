/*
 * Moves the object sideways by the drag and keeps it on the road. The rigid body is found on
 * creation and the road width is read on the first frame; steering needs both. Each frame with
 * input then takes one of three paths in steer: creep towards a wall, snap to the road's edge, or
 * take the full step.
 */
#include "lanes/SideMover.h"

#include <cmath>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Time.h"
#include "spline/TraverseSpline.h"

namespace skytoss {

using namespace sky;

using sky::Space;

float SideMover::inputDir() const {
  float v = m();
  return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

float SideMover::stepDist() const { return std::fabs(step()); }

// The parent's position serves as the middle of the road; an object without a parent uses the
// world origin.
Vector3 SideMover::center() const {
  sky::Transform* parent = transform().parent();
  return parent ? parent->position() : Vector3::zero();
}

Vector3 SideMover::edgeR() const { return center() + transform().right() * halfLane(); }
Vector3 SideMover::edgeL() const { return center() - transform().right() * halfLane(); }
// An unsigned distance: it tells how far out the object is but not on which side, so steer also
// checks the sign of the local x.
float SideMover::centerToPlayer() const { return Vector3::distance(center(), transform().position()); }
float SideMover::centerToEdgeR() const { return Vector3::distance(center(), edgeR()); }
float SideMover::centerToEdgeL() const { return Vector3::distance(center(), edgeL()); }
float SideMover::playerToEdgeR() const { return Vector3::distance(transform().position(), edgeR()); }
float SideMover::playerToEdgeL() const { return Vector3::distance(transform().position(), edgeL()); }

void SideMover::onCreated() {
  // Touches already drive the pointer on every host, so there is no mapping to switch on.
  if (transform().childCount() > 0) playerCharacter = transform().child(0).object().component<sky::RigidBody>();
}

void SideMover::onFirstFrame() {
  // The search includes this object itself. Without a follower there is no road width and hence no
  // edges, so it throws instead of running on.
  auto* follower = object().componentInAncestors<TraverseSpline>();
  if (!follower) throw sky::MissingObjectError(describe() + ": no TraverseSpline on it or above it.");
  roadWidth = follower->road->MeshWidth();
}

void SideMover::steer(float side) {
  float dt = sky::Time::delta();
  Vector3 along = transform().right() * side;
  // Close in on a wall by a fraction of the gap each frame instead of stepping into it.
  auto hit = playerCharacter->sweep(along, 10.0f);
  // Only hits tagged "walls" count. With sweepDist 0.5 and a step of 0.2, the slowdown begins
  // below a gap of 0.7; at a gap of 0.6 and a frame of 0.02 s the object moves 0.012.
  if (hit && hit->tag == "walls" && hit->distance < sweepDist + stepDist()) {
    transform().translate(Vector3::right() * (side * hit->distance * dt), Space::Self);
    return;
  }
  float localX = transform().localPosition().x;
  // The edge matters only when moving outwards from the middle; a step back from the edge must
  // stay possible.
  bool towardsEdge = side < 0 ? localX < 0 : localX > 0;
  float edgeDistance = side < 0 ? centerToEdgeL() : centerToEdgeR();
  // With the edge at 3, the object at 2.9 and a step of 0.2, 3.1 is not below 3, so the object is
  // put exactly on the edge instead of past it.
  if (towardsEdge && !(centerToPlayer() + stepDist() < edgeDistance)) {
    transform().setPosition(side < 0 ? edgeL() : edgeR());
    return;
  }
  // step() already carries the sign of the drag, so side is not applied again. It is a distance
  // per frame, hence no dt.
  transform().translate(Vector3::right() * step(), Space::Self);
}

void SideMover::onFrame() {
  float v = m();
  if (v < 0) steer(-1);
  else if (v > 0) steer(1);
}

void SideMover::registerType(TypeRegistry& r) {
  r.component<SideMover>()
      .field("lateralSpeed", &SideMover::lateralSpeed)
      .hint("Distance moved sideways per pixel of drag per frame.")
      .field("roadEdgeMargin", &SideMover::roadEdgeMargin)
      .hint("Distance kept from each edge of the road.")
      .field("sweepDist", &SideMover::sweepDist)
      .hint("Clearance kept beside a wall, beyond the character's collider.")
      .field("swerveInputSystem", &SideMover::swerveInputSystem)
      .hint("The drag input that steers the character sideways.");
}

}  // namespace skytoss
