/*
 * Builds a route from the child transforms, caches its world points and running distances, and
 * answers position queries by distance along it. A run uses those queries to spread randomly
 * picked templates over the route, and the debug drawing samples the same queries. AssignChildren
 * has to come before CachePositionsAndDistances, and both before a query, because queries check
 * the cache against the current waypoint count. Position queries also write the scratch members,
 * so even a lookup changes the object.
 */
#include "placement/OrvLine.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "placement/PlacementMath.h"
#include "platform/content/Copy.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Mathf.h"
#include "platform/render/DebugLines.h"
#include "platform/text/TextOrder.h"

namespace skytoss {

using namespace sky;

namespace {

// The smooth drawing samples the route at most this often, so a huge substep count cannot stall the view.
constexpr float kMaxDrawSteps = 100000.0f;

}  // namespace

int OrvLine::TransformNameComparer::Compare(const sky::Transform& x, const sky::Transform& y) const {
  return compareText(x.object().name(), y.object().name());
}

std::vector<sky::Transform*> OrvLine::Waypoints() const {
  std::vector<sky::Transform*> out;
  for (const auto& w : waypointList.items) out.push_back(w.tryGet());
  return out;
}

Vector3 OrvLine::RandomPosVariance() const { return jitter(randomPosVariance); }

void OrvLine::AssignChildren() {
  std::vector<sky::Transform*> kids;
  for (sky::Transform* c : transform().children())
    if (!c->object().destroyed()) kids.push_back(c);
  const TransformNameComparer cmp;
  // The stable sort keeps children with equal names in their child order, so the route does not
  // change between calls.
  std::stable_sort(kids.begin(), kids.end(),
                   [&cmp](const sky::Transform* a, const sky::Transform* b) { return cmp.Compare(*a, *b) < 0; });
  waypointList.items.assign(kids.begin(), kids.end());
  UseChildren = true;
}

void OrvLine::CachePositionsAndDistances() {
  // A waypoint removed since the list was read leaves the route, so points and distances stay in step.
  std::erase_if(waypointList.items, [](const sky::Ref<sky::Transform>& w) {
    const sky::Transform* t = w.tryGet();
    return !t || t->object().destroyed();
  });
  const int n = numPoints();
  // A loop gets one extra entry that repeats waypoint 0, so the last distance includes the closing
  // piece.
  const int m = Loop ? n + 1 : n;
  points.clear();
  distances.assign(static_cast<size_t>(m), 0.0f);
  if (n == 0) return;
  float sum = 0;
  for (int k = 0; k < m; ++k) {
    const sky::Transform& a = *waypointList.items[static_cast<size_t>(k % n)];
    const sky::Transform& b = *waypointList.items[static_cast<size_t>((k + 1) % n)];
    points.push_back(a.position());
    // The sum is stored before the next piece is added, so entry k is the distance from waypoint 0
    // to waypoint k. Waypoints at 0, 3 and 7 on a straight line give 0, 3, 7, and a loop appends
    // 14. On an open route the closing piece is added to the sum last but never stored.
    distances[static_cast<size_t>(k)] = sum;
    sum += Vector3::distance(a.position(), b.position());
  }
}

// The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the bend between
// them.
Vector3 OrvLine::CatmullRom(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

Vector3 OrvLine::GetRoutePosition(float dist) {
  const int n = numPoints();
  const size_t needed = static_cast<size_t>(Loop ? n + 1 : n);
  // Changing Loop after caching also ends up here, since the number of entries needed differs by
  // one until the cache is rebuilt.
  if (n < 2 || distances.size() != needed || points.size() != needed)
    throw sky::ArgumentError(describe() + " has no route of two or more waypoints cached; run it first.");
  const float len = Length();
  // On an open route the exact length still reaches the last waypoint, and only a larger distance
  // wraps to the start. A loop wraps at its full length too.
  if (Loop || dist > len) dist = len > 0.0f ? sky::Mathf::repeat(dist, len) : 0.0f;
  // Finds the first entry at or beyond dist. With distances 0, 3, 7 and dist 5, k stops at 2, p1n
  // is 1 and i is (5 - 3) / (7 - 3) = 0.5. For dist 0, k stays 0 and p1n wraps to the last
  // waypoint, but the fraction comes out as 1, which gives waypoint 0.
  size_t k = 0;
  while (k + 1 < distances.size() && distances[k] < dist) ++k;
  p1n = (static_cast<int>(k) - 1 + n) % n;
  // On a loop this may equal n, and it must stay unwrapped for the fraction below: distances[n] is
  // the full length, while distances[0] is 0.
  p2n = static_cast<int>(k);
  i = sky::Mathf::inverseLerp(distances[static_cast<size_t>(p1n)], distances[static_cast<size_t>(p2n)], dist);
  if (smoothRoute) {
    const int kk = static_cast<int>(k);
    if (Loop) {
      p0n = (kk - 2 + n) % n;
      p3n = (kk + 1) % n;
      p2n = kk % n;
    } else {
      // An open route has no neighbours beyond its ends, so the end waypoint is used twice as a
      // control point.
      p0n = sky::Mathf::clamp(kk - 2, 0, n - 1);
      p3n = sky::Mathf::clamp(kk + 1, 0, n - 1);
    }
    P0 = points[static_cast<size_t>(p0n)];
    P1 = points[static_cast<size_t>(p1n)];
    P2 = points[static_cast<size_t>(p2n)];
    P3 = points[static_cast<size_t>(p3n)];
    return CatmullRom(P0, P1, P2, P3, i);
  }
  return Vector3::lerp(points[static_cast<size_t>(p1n)], points[static_cast<size_t>(p2n)], i);
}

OrvLine::RoutePoint OrvLine::GetRoutePoint(float dist) {
  const Vector3 position = GetRoutePosition(dist);
  // The direction is a difference over 0.01 units, so one call makes three position queries and
  // leaves the scratch members describing the last one, behind the point.
  const Vector3 ahead = GetRoutePosition(dist + 0.01f);
  const Vector3 behind = GetRoutePosition(dist - 0.01f);
  Vector3 direction = ahead - position;
  // The end of an open route looks along its last piece instead of wrapping to the start.
  if (!Loop && dist >= Length()) direction = position - behind;
  return RoutePoint(position, direction.normalized());
}

// A value of 1 gives the last waypoint on an open route, but waypoint 0 on a loop, where the full
// length wraps.
Vector3 OrvLine::GetRoutPositionNormalized(float normDist) { return GetRoutePosition(sky::Mathf::clamp01(normDist) * Length()); }

OrvLine::RoutePoint OrvLine::GetRoutePointNormalized(float normDist) {
  return GetRoutePoint(sky::Mathf::clamp01(normDist) * Length());
}

Vector3 OrvLine::ClosestPointOnLine(const Vector3& vA, const Vector3& vB, const Vector3& vPoint) {
  const Vector3 u = (vB - vA).normalized();
  const float d = Vector3::distance(vA, vB);
  // This is a length along the segment, not a fraction, hence the comparison with d. For a segment
  // from 0 to 10 on x and the point (4, 3, 0) it is 4, giving (4, 0, 0).
  const float t = Vector3::dot(u, vPoint - vA);
  if (t <= 0.0f) return vA;
  if (t >= d) return vB;
  return vA + u * t;
}

void OrvLine::Run() {
  for (const auto& c : Children) {
    sky::Transform* t = c.tryGet();
    if (!t || t->object().destroyed()) continue;
    if (sky::applicationIsPlaying()) sky::destroyAtEndOfFrame(t->object());
    else sky::destroyNow(t->object());
  }
  // The old copies are dropped before the early returns below, so a run without a parent,
  // templates or a usable spacing leaves the line empty.
  Children.clear();
  if (!ParentTarget) return;
  if (Items.empty()) return;
  // Without any cache the length would read 0 and every copy would land on the first waypoint.
  if (distances.empty()) {
    AssignChildren();
    CachePositionsAndDistances();
  }
  const float len = Length();
  // With length 10 and Frequency 4 the step is 2.5 and copies stand at 0, 2.5, 5 and 7.5. None
  // stands at the very end, which on a loop would coincide with the first. A Frequency of 0 or
  // less falls through to StepSize even when UseFrequency is set.
  if (Frequency > 0 && UseFrequency) {
    StepSize = len / static_cast<float>(Frequency);
  } else if (StepSize > 0.0f) {
    const double count = std::floor(static_cast<double>(len) / static_cast<double>(StepSize));
    // The limit is checked while the count is still a double, so the conversion to int below stays
    // in range.
    checkCellLimit(count, 1, 1, describe());
    Frequency = static_cast<int>(count);
  } else {
    return;
  }
  AssignChildren();
  CachePositionsAndDistances();
  // With fewer than two waypoints GetRoutePoint would throw.
  if (numPoints() < 2) return;
  for (int c = 0; c < Frequency; ++c) {
    const int r = sky::Random::range(0, static_cast<int>(Items.size()));
    const sky::Transform& templ = *Items[static_cast<size_t>(r)];
    sky::SceneObject& copy = sky::copyOf(templ.object(), templ.position(), templ.rotation());
    sky::Transform& t = copy.transform();
    const RoutePoint rp = GetRoutePoint(StepSize * static_cast<float>(c));
    t.setPosition(rp.position);
    // Coinciding route points give no direction; the copy then keeps the template's rotation.
    if (LookForward && rp.direction.lengthSquared() > 0.0f)
      t.setRotation(sky::Quaternion::lookRotation(rp.direction, Vector3::up()));
    // The rotation has to be set first, because transformPoint works in the copy's own frame: the
    // offset turns with the route when LookForward is on. The jitter is then applied from the
    // shifted position.
    t.setPosition(t.transformPoint(posOffset));
    const Vector3 j = RandomPosVariance();
    t.setPosition(t.transformPoint(j));
    t.setParent(ParentTarget.get(), true);
    Children.emplace_back(&t);
  }
}

void OrvLine::DrawGizmos(bool selected) {
  if (sky::Transform* target = ClosestPointTarget.tryGet(); target && points.size() >= 2)
    sky::drawDebugLine(target->position(), ClosestPointOnLine(points[0], points[1], target->position()));
  waypointList.circuit = this;
  // Waypoints are read and cached again on each draw, so moved, renamed or added children show up
  // without a run.
  AssignChildren();
  const int n = numPoints();
  if (n < 2) return;
  CachePositionsAndDistances();
  const sky::Color color = selected ? sky::Color::yellow() : sky::Color(1, 1, 0, 0.5f);
  const auto wp = [this](int k) { return waypointList.items[static_cast<size_t>(k)]->position(); };
  if (!smoothRoute) {
    for (int k = 0; k + 1 < n; ++k) sky::drawDebugLine(wp(k), wp(k + 1), color);
    if (Loop) sky::drawDebugLine(wp(n - 1), wp(0), color);
    return;
  }
  const float len = Length();
  Vector3 prev = wp(0);
  if (len > 0.0f) {
    float steps = editorVisualisationSubsteps;
    if (!(steps >= 1.0f)) steps = 1.0f;  // zero, negative or not a number: one step
    steps = std::min(steps, kMaxDrawSteps);
    const float step = len / steps;
    for (int k = 0;; ++k) {
      // The distance is computed from k instead of being accumulated, so rounding errors do not
      // build up over many steps.
      const float s = step * static_cast<float>(k);
      if (!(s < len)) break;
      // Samples are taken one unit ahead; past the end of an open route that query would wrap and
      // draw a line back to the start.
      if (!Loop && s + 1.0f > len) break;
      const Vector3 next = GetRoutePosition(s + 1.0f);
      sky::drawDebugLine(prev, next, color);
      prev = next;
    }
  }
  if (Loop) sky::drawDebugLine(prev, wp(0), color);
}

void OrvLine::onFirstFrame() {
  // Authoring mode keeps the component enabled, since onFrame draws the route there.
  if (sky::applicationIsPlaying()) setEnabled(false);
}

void OrvLine::onFrame() {
  if (!sky::applicationIsPlaying()) DrawGizmos(false);
}

// The hidden fields are the ones a run fills itself. The distances member is not registered, so it
// stays empty until a run or a draw caches it.
void OrvLine::registerType(sky::TypeRegistry& r) {
  r.record<WaypointList>("OrvLine.WaypointList")
      .field("circuit", &WaypointList::circuit)
      .hint("The line that owns this list.")
      .field("items", &WaypointList::items)
      .hint("The waypoints in route order.");
  r.component<OrvLine>()
      .field("waypointList", &OrvLine::waypointList)
      .hidden()
      .field("smoothRoute", &OrvLine::smoothRoute)
      .hint("If the line is straight or smooth/curved.")
      .field("points", &OrvLine::points)
      .hidden()
      .field("Loop", &OrvLine::Loop)
      .hint("Loops the shape or not.")
      .field("editorVisualisationSubsteps", &OrvLine::editorVisualisationSubsteps)
      .hint("How smooth the line is based on math calculations (higher number = more smooth).")
      .field("ParentTarget", &OrvLine::ParentTarget)
      .hint("The parent of the created objects.")
      .field("UseFrequency", &OrvLine::UseFrequency)
      .hint("Tick this if you want to set your total number.")
      .field("Frequency", &OrvLine::Frequency)
      .range(-1, 1000)
      .hint("The total number of objects spread evenly.")
      .field("StepSize", &OrvLine::StepSize)
      .range(0, 100)
      .hint("The distances between objects along the line. Untick UseFrequency to set this manually.")
      .field("LookForward", &OrvLine::LookForward)
      .hint("Check this to set objects to look along the line.")
      .field("posOffset", &OrvLine::posOffset)
      .hint("The positional offset.")
      .field("randomPosVariance", &OrvLine::randomPosVariance)
      .hint("Randomized positional variance.")
      .field("Items", &OrvLine::Items)
      .hint("The Prefabs you wish to create.")
      .field("Children", &OrvLine::Children)
      .hidden()
      .field("UpdateInRealTime", &OrvLine::UpdateInRealTime)
      .hint("Run automatically. (Right-click the script name to Run manually)")
      .field("ClosestPointTarget", &OrvLine::ClosestPointTarget)
      .hint("Optional object: a debug line is drawn from it to its nearest point on the first segment.")
      .command("Run", &OrvLine::Run);
}

}  // namespace skytoss
