// Path: an editable chain of cubic Bezier segments that share their end points.
#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/math/Vector3.h"
#include "spline/Notification.h"
#include "spline/SplinePoint.h"

namespace sky {
class TypeRegistry;
}

namespace skytoss {

/// Points, two curve controllers per segment, the history of requested segment vectors, and the last
/// non-vertical direction. Controller 2s leaves point s (side B), controller 2s+1 enters point s+1 (side A).
class Path {
 public:
  /// A growable array of 3-vectors; null stands for an absent array.
  using Array = std::shared_ptr<std::vector<sky::Vector3>>;

  /// A path of the single point (0, 0, 0), for content to fill in.
  Path();
  /// A path of one point and no segment.
  explicit Path(const sky::Vector3& startPos);
  /// Adopts the arrays without copying: later edits show through the caller's arrays.
  Path(Array pts, Array ctrlrs, Array segVecs, const sky::Vector3& preVertDir);
  /// An element-by-element copy that shares no array with `copy`.
  Path(const Path& copy);
  Path& operator=(const Path& copy);
  Path(Path&&) noexcept = default;
  Path& operator=(Path&&) noexcept = default;

  /// Raised after edits of any path.
  static Notification OnUpdated;

  // Accessors.
  const Array& SegmentEnds() const { return segmentEnds; }
  const Array& CurveControllers() const { return curveControllers; }
  const Array& SegmentVectors() const { return segmentVectors; }
  sky::Vector3 RecordedPreVerticalDir() const { return recordedPreVerticalDir; }
  int NumberOfPoints() const;
  int LastPointIndex() const;
  /// The last point; IndexOutOfRangeError when there is none.
  sky::Vector3 LastPoint() const;
  int NumberOfCrvCtrlrs() const;
  int LastCrvCtrlrIndex() const;
  /// The last curve controller; IndexOutOfRangeError when there is none.
  sky::Vector3 LastCrvController() const;
  int NumberOfSegs() const;

  /// Start point, its side-B controller, the end's side-A controller, end point of segment i.
  std::array<sky::Vector3, 4> GetSegmentBezierPoints(int i) const;

  // Vertex splines.
  /// Every sample about `spacing` apart; meshLength is the polyline's length.
  std::vector<SplinePoint> PathToVertexSpline(float spacing, float& meshLength) const;
  /// Only the samples where the curve turns by more than minDeltaAngle degrees.
  std::vector<SplinePoint> PathToVertexSplineOpti(float spacing, float minDeltaAngle, float& meshLength,
                                                  int precision) const;
  /// The same two builders into `out`, whose storage is reused from build to build.
  void PathToVertexSpline(float spacing, float& meshLength, std::vector<SplinePoint>& out) const;
  void PathToVertexSplineOpti(float spacing, float minDeltaAngle, float& meshLength, int precision,
                              std::vector<SplinePoint>& out) const;

  // Editing.
  /// A segment from the last point to SegEnd, leaving the last point the way the path arrives.
  void AddSegmentAt(const sky::Vector3& SegEnd, float curveSpread);
  /// A segment along dir*length after a run of curveExtension along the arriving direction.
  void AddSegmentTowards(const sky::Vector3& dir, float length, float curveExtension, float curveSpread);
  /// A segment along dir*length; with curveExtension >= 0.1 the corner at the last point becomes an arc.
  void AppendSegmentTowards(const sky::Vector3& dir, float length, float curveExtension, float curveSpread);
  /// Moves point i; with `auto` its controllers keep their offsets from it.
  void MovePoint(int i, const sky::Vector3& pos, bool autoMove);
  /// Moves controller i; with `mirror` the partner handle turns to the opposite side of the point.
  void MoveCurveController(int i, const sky::Vector3& pos, bool mirror, bool matchSize);

  /// Registers the record "Path" and its stored fields.
  static void registerType(sky::TypeRegistry& r);


 private:
  friend struct PathTestAccess;

  bool IsFirstSegment() const { return NumberOfSegs() < 1; }
  static bool IsSideBController(int i) { return (i & 1) == 0; }
  static int IndexOfSideBCtrlrOfPoint(int i) { return 2 * i; }
  static int IndexOfPointOfCtrlr(int i) { return (i + (i & 1)) / 2; }
  sky::Vector3 LastCtrlrToLastPoint() const;
  static bool SegmentIsTooShortToBother(const sky::Vector3& vect) { return vect.length() < 0.12f; }
  void AddStraightSegmentTowards(const sky::Vector3& segmentVector);
  void AdjustSegVector(sky::Vector3& segmentVector);
  /// Where a segment towards a direction starts: its vector, the last point and the last curve controller.
  struct SegmentStart {
    sky::Vector3 vector, last, lastController;
  };
  /// The start both "towards" forms share: reads the path before changing it, records the vector, adds a
  /// first segment straight. Empty when the call is done there (too short to bother, or the first one).
  std::optional<SegmentStart> StartSegmentTowards(const char* op, const sky::Vector3& dir, float length);

  Array segmentEnds;
  Array curveControllers;
  Array segmentVectors;
  sky::Vector3 recordedPreVerticalDir;
};

}  // namespace skytoss
