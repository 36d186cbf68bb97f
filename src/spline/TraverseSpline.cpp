/*
 * Moves an object leg by leg along a road's spline points, blending position and rotation by the
 * fraction of the leg covered. onFirstFrame puts it on its starting point, onFrame adds to the
 * fraction, and UpdateTarget moves on to the next leg or calls Finish at the last point. After
 * Finish the flag makes onFrame return at once, so OnFinish is not raised again.
 */
#include "spline/TraverseSpline.h"

#include <limits>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Time.h"

namespace skytoss {

using namespace sky;

Notification TraverseSpline::OnFinish;

void TraverseSpline::onCreated() {
  // Without that grandchild body the traversal still runs, only with no wall check.
  sky::Transform& t = transform();
  if (t.childCount() > 0 && t.child(0).childCount() > 0)
    playerCharacter = t.child(0).child(0).object().component<sky::RigidBody>();
  currentSplinePoint = 0;
  atTheLastSplinePoint = false;
}

bool TraverseSpline::NothingToTraverse() const { return road->SplinePoints().empty(); }

void TraverseSpline::onFirstFrame() {
  if (NothingToTraverse()) return;
  const auto& pts = road->SplinePoints();
  // The index is a public field, so it is checked against the road before use.
  if (currentSplinePoint < 0 || currentSplinePoint >= static_cast<int>(pts.size())) return;
  const SplinePoint& sp = pts[static_cast<size_t>(currentSplinePoint)];
  transform().setPosition(sp.position);
  transform().setRotation(sp.rotation);
}

bool TraverseSpline::BlockedByWall(float dt) const {
  sky::RigidBody* body = playerCharacter.tryGet();
  if (!body) return false;
  auto hit = body->sweep(transform().forward(), 5.0f);
  // This frame's step is added to the clearance, so the halt comes before the step would cut into
  // it. With sweepDist 1, speed 10 and dt 0.02 the limit is 1.2: a wall at 1.1 blocks, one at 1.3
  // does not.
  return hit && hit->tag == "walls" && sweepDist + traversalSpeed * dt > hit->distance;
}

void TraverseSpline::onFrame() {
  if (NothingToTraverse() || atTheLastSplinePoint) return;
  const auto& pts = road->SplinePoints();
  // A road of one point, or one that shrank under us, has no leg left: its end is reached.
  if (currentSplinePoint + 1 >= static_cast<int>(pts.size())) {
    Finish();
    return;
  }
  if (traversalSpeed == 0.0f) return;
  float dt = sky::Time::delta();
  // Returns before lerpPecent changes, so the leg resumes from the same place once the way is
  // free.
  if (BlockedByWall(dt)) return;

  const SplinePoint& from = pts[static_cast<size_t>(currentSplinePoint)];
  const SplinePoint& to = pts[static_cast<size_t>(currentSplinePoint) + 1];
  float d = Vector3::distance(from.position, to.position);
  float advance = traversalSpeed * dt;
  // Dividing by the leg length keeps speed in units per second: a step of 1 on a leg of 4 adds
  // 0.25. Coinciding points have no length to divide by, so a forward step there completes the leg
  // at once.
  if (d > 0.0f) lerpPecent += advance / d;
  else if (advance != 0.0f) lerpPecent += advance > 0 ? std::numeric_limits<float>::infinity()
                                                      : -std::numeric_limits<float>::infinity();
  transform().setPosition(Vector3::lerp(from.position, to.position, lerpPecent));
  transform().setRotation(Quaternion::lerp(from.rotation, to.rotation, lerpPecent));
  if (lerpPecent >= 1.0f) UpdateTarget();
}

void TraverseSpline::UpdateTarget() {
  currentSplinePoint += 1;
  lerpPecent = 0;
  const auto& pts = road->SplinePoints();
  // Reaching the last index ends the road, since no leg starts there. With 3 points, that is when
  // the index becomes 2.
  if (currentSplinePoint >= static_cast<int>(pts.size()) - 1) {
    Finish();
    return;
  }
  const SplinePoint& sp = pts[static_cast<size_t>(currentSplinePoint)];
  transform().setRotation(sp.rotation);
  transform().setPosition(sp.position);
}

void TraverseSpline::Finish() {
  // Set before raising, so subscribers already see the traverser as finished.
  atTheLastSplinePoint = true;
  OnFinish.raise();
}

void TraverseSpline::registerType(TypeRegistry& r) {
  r.component<TraverseSpline>()
      .field("road", &TraverseSpline::road)
      .hint("The road whose points are followed.")
      .field("traversalSpeed", &TraverseSpline::traversalSpeed)
      .hint("Speed along the road in units per second; 0 stops the runner.")
      .field("sweepDist", &TraverseSpline::sweepDist)
      .hint("Clearance kept in front of a wall obstacle.");
}

}  // namespace skytoss
