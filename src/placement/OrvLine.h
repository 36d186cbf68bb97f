// OrvLine: places copies of object templates along a straight or smooth route through the child waypoints.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"

namespace sky {
class TypeRegistry;
}

namespace skytoss {

/// A level-design tool for authoring mode: "Run" replaces the previous copies with a new set spread along the
/// route. The route queries serve any caller. While playing it switches itself off before the first frame.
class OrvLine : public sky::Component {
  SKY_COMPONENT(OrvLine)

 public:
  /// The sorted waypoints, stored with the line.
  struct WaypointList {
    sky::Ref<OrvLine> circuit;
    std::vector<sky::Ref<sky::Transform>> items;
  };
  /// A position on the route and the unit direction there, in world space.
  struct RoutePoint {
    sky::Vector3 position;
    sky::Vector3 direction;
    RoutePoint() = default;
    RoutePoint(const sky::Vector3& p, const sky::Vector3& d) : position(p), direction(d) {}
  };
  /// Orders transforms by name in the culture's text order (Point 10 before Point 2, a before B).
  struct TransformNameComparer {
    int Compare(const sky::Transform& x, const sky::Transform& y) const;
  };

  WaypointList waypointList;
  /// Smooth curve (true) or straight segments (false).
  bool smoothRoute = true;
  /// Cached route points in world space (stored with the scene).
  std::vector<sky::Vector3> points;
  /// Cached cumulative distances, one per route point; empty until cached.
  std::vector<float> distances;
  /// Close the route from the last waypoint back to the first.
  bool Loop = false;
  /// The waypoints come from the children; never false.
  bool UseChildren = true;
  /// Sampling steps over the route length for the smooth debug drawing.
  float editorVisualisationSubsteps = 1000;
  // Scratch state of the last position query.
  int p0n = 0, p1n = 0, p2n = 0, p3n = 0;
  float i = 0;
  sky::Vector3 P0, P1, P2, P3;
  /// Parent of the created copies.
  sky::Ref<sky::Transform> ParentTarget;
  /// Derive the distance between copies from their number.
  bool UseFrequency = true;
  /// Number of copies.
  int Frequency = 3;
  /// Distance between neighbouring copies along the route.
  float StepSize = 0;
  /// Turn each copy to face along the route.
  bool LookForward = false;
  /// Fixed offset and jitter limits, in each copy's own frame.
  sky::Vector3 posOffset;
  sky::Vector3 randomPosVariance;
  /// The templates to copy, one picked at random per copy.
  std::vector<sky::Ref<sky::Transform>> Items;
  /// The copies made by the last run.
  std::vector<sky::Ref<sky::Transform>> Children;
  /// Stored for authors; the line has no per-frame rebuild.
  bool UpdateInRealTime = true;
  /// Optional object for a debug line to its nearest point on the first route segment.
  sky::Ref<sky::Transform> ClosestPointTarget;

  /// The route's length: the last cached distance, or 0 before caching.
  float Length() const { return distances.empty() ? 0.0f : distances.back(); }
  /// The waypoints in route order (null for one destroyed since they were read).
  std::vector<sky::Transform*> Waypoints() const;
  /// The line itself.
  OrvLine& circuit() { return *this; }
  /// A fresh jitter within randomPosVariance.
  sky::Vector3 RandomPosVariance() const;

  /// Removes the previous copies and places a new set (the authoring command "Run").
  void Run();
  /// Re-reads the waypoints from the children, sorted by name.
  void AssignChildren();
  /// The route position at `dist` from waypoint 0 (from the cache). ArgumentError before any caching.
  sky::Vector3 GetRoutePosition(float dist);
  /// Position and unit direction at `dist`.
  RoutePoint GetRoutePoint(float dist);
  /// The route queries at a fraction of the length, clamped into [0, 1].
  sky::Vector3 GetRoutPositionNormalized(float normDist);
  RoutePoint GetRoutePointNormalized(float normDist);
  /// The point of segment vA-vB nearest to vPoint.
  static sky::Vector3 ClosestPointOnLine(const sky::Vector3& vA, const sky::Vector3& vB, const sky::Vector3& vPoint);
  /// Draws the route as debug lines (what the authoring view calls each time it draws, and again when the
  /// object is selected).
  void DrawGizmos(bool selected);

  bool runsInAuthoring() const override { return true; }
  void onFirstFrame() override;
  void onFrame() override;

  static void registerType(sky::TypeRegistry& r);

 private:
  int numPoints() const { return static_cast<int>(waypointList.items.size()); }
  void CachePositionsAndDistances();
  static sky::Vector3 CatmullRom(const sky::Vector3& p0, const sky::Vector3& p1, const sky::Vector3& p2, const sky::Vector3& p3, float t);
};

}  // namespace skytoss
