// The editing operations of Path. Each one checks every index it needs before it changes anything, so a
// failed call leaves the path as it was and raises no notification.
#include <cmath>
#include <string>

#include "platform/core/Errors.h"
#include "spline/Helper.h"
#include "spline/PathArrays.h"

namespace skytoss {

using namespace sky;

using path_detail::append;
using path_detail::at;

namespace {

// Reports the first absent array under the name of the calling operation. Without this check,
// append would quietly create the missing array and the point and controller counts could stop
// matching.
void requireArrays(const Path& p, const char* op) {
  const char* absent = !p.SegmentEnds()        ? "segmentEnds"
                       : !p.CurveControllers() ? "curveControllers"
                       : !p.SegmentVectors()   ? "segmentVectors"
                                               : nullptr;
  if (absent) throw sky::MissingObjectError(std::string("Path.") + op + ": the array " + absent + " is absent.");
}

// (0, -3, 0) normalizes to y = -1 and counts as vertical; (1, 10, 0) gives about 0.995 and does
// not.
bool isVertical(const Vector3& v) { return std::fabs(v.normalized().y) == 1.0f; }

}  // namespace

Vector3 Path::LastCtrlrToLastPoint() const {
  if (NumberOfSegs() > 0) return Helper::VectorFromTo(LastCrvController(), LastPoint());
  // With no segment there is no arriving direction, so a short forward offset stands in.
  return Vector3::forward() * 0.01f;
}

void Path::AddStraightSegmentTowards(const Vector3& segmentVector) {
  Vector3 L = LastPoint();
  Vector3 E = L + segmentVector;
  append(curveControllers, L + segmentVector * 0.5f);
  append(segmentEnds, E);
  // Reads back the controller appended just above, so both handles sit at the midpoint and the
  // curve is a straight line. From the origin along (0, 0, 10), both are (0, 0, 5).
  append(curveControllers, LastCrvController());
}

void Path::AdjustSegVector(Vector3& segmentVector) {
  // With fewer than two recorded vectors there is no previous request: the recorded direction stands.
  int n = static_cast<int>(segmentVectors->size());
  if (n >= 2) {
    // The last entry is the current request, recorded by StartSegmentTowards before this call, so
    // the previous one is at n - 2.
    Vector3 prev = (*segmentVectors)[static_cast<size_t>(n - 2)].normalized();
    if (std::fabs(prev.y) != 1.0f) recordedPreVerticalDir = prev;
  }
  Vector3& v = segmentVector;
  // Leans a vertical vector slightly towards the last non-vertical direction. With (0, 0, 1)
  // recorded, (0, 10, 0) becomes (0, 9, 0.05).
  float x = v.x == 0.0f ? recordedPreVerticalDir.x * 0.05f : v.x;
  float z = v.z == 0.0f ? recordedPreVerticalDir.z * 0.05f : v.z;
  v = Vector3(x, 0.9f * v.y, z);
}

void Path::AddSegmentAt(const Vector3& SegEnd, float curveSpread) {
  requireArrays(*this, "AddSegmentAt");
  Vector3 L = LastPoint();
  if (SegmentIsTooShortToBother(SegEnd - L)) return;
  // Repeats the last handle's offset on the far side of the point, so the curve passes through
  // without a kink.
  Vector3 c1 = L + LastCtrlrToLastPoint();
  // A curveSpread of 0 puts this handle on SegEnd, and 1 puts it on c1.
  Vector3 c2 = c1 + (SegEnd - c1) * (1.0f - curveSpread);
  append(curveControllers, c1);
  append(curveControllers, c2);
  append(segmentEnds, SegEnd);
  OnUpdated.raise();
}

std::optional<Path::SegmentStart> Path::StartSegmentTowards(const char* op, const Vector3& dir, float length) {
  requireArrays(*this, op);
  Vector3 v = dir * length;
  if (SegmentIsTooShortToBother(v)) return std::nullopt;
  // Every read that can fail comes before the first change.
  Vector3 L = LastPoint();
  bool first = NumberOfSegs() <= 0;
  Vector3 C = first ? Vector3::zero() : LastCrvController();
  // Recorded before any upright adjustment, so the history holds the direction as requested.
  append(segmentVectors, v);
  if (first) {
    AddStraightSegmentTowards(v);
    // The caller stops on an empty result, so the notification for a first segment has to come
    // from here.
    OnUpdated.raise();
    return std::nullopt;
  }
  if (isVertical(v)) AdjustSegVector(v);
  return SegmentStart{v, L, C};
}

void Path::AddSegmentTowards(const Vector3& dir, float length, float curveExtension, float curveSpread) {
  const std::optional<SegmentStart> start = StartSegmentTowards("AddSegmentTowards", dir, length);
  if (!start) return;
  const Vector3 v = start->vector, L = start->last;
  const Vector3 arriving = Helper::VectorFromTo(start->lastController, L);
  // Example: last controller (0, 0, 5), last point (0, 0, 10), extension 2, spread 0.5 and v = (5,
  // 0, 0) give T = (0, 0, 12), handles (0, 0, 11) and (2.5, 0, 12), and end (5, 0, 12).
  Vector3 T = L + arriving.normalized() * curveExtension;
  append(curveControllers, L + (T - L) * curveSpread);
  Vector3 E = T + v;
  append(segmentEnds, E);
  append(curveControllers, E + (T - E) * curveSpread);
  OnUpdated.raise();
}

void Path::AppendSegmentTowards(const Vector3& dir, float length, float curveExtension, float curveSpread) {
  const std::optional<SegmentStart> start = StartSegmentTowards("AppendSegmentTowards", dir, length);
  if (!start) return;
  const Vector3 v = start->vector, L0 = start->last, C = start->lastController;
  if (curveExtension < 0.1f) {
    AddSegmentTowards(v.normalized(), v.length(), 0.0f, curveSpread);
    return;
  }
  // Replace the corner at the last point by an arc from L1 to L2.
  Vector3 L1 = L0 + (C - L0).normalized() * curveExtension;
  MovePoint(LastPointIndex(), L1, false);
  append(curveControllers, L1 + (L0 - L1) * curveSpread);
  Vector3 L2 = L0 + v.normalized() * curveExtension;
  append(segmentEnds, L2);
  append(curveControllers, L2 + (L0 - L2) * curveSpread);
  // The arc already covers curveExtension of the length, so 8 - 2 = 6 remains and the end is (8,
  // 0, 10), where it would be without the arc. Extension 0 and spread 1 put both handles on L2,
  // which makes this part straight.
  AddSegmentTowards(v.normalized(), v.length() - curveExtension, 0.0f, 1.0f);
  OnUpdated.raise();
}

void Path::MovePoint(int i, const Vector3& pos, bool autoMove) {
  Vector3& point = at(segmentEnds, i, "segmentEnds");
  bool dragSideB = autoMove && i < LastPointIndex();
  bool dragSideA = autoMove && i > 0;
  // These two reads only check the indices, so a missing controller throws before the point moves.
  // Point i owns controllers 2i - 1 and 2i, except that the first point lacks the former and the
  // last point the latter.
  if (dragSideB) at(curveControllers, IndexOfSideBCtrlrOfPoint(i), "curveControllers");
  if (dragSideA) at(curveControllers, IndexOfSideBCtrlrOfPoint(i) - 1, "curveControllers");
  // Must be taken before the assignment, because point refers to the stored entry.
  Vector3 d = pos - point;
  point = pos;
  if (dragSideB) (*curveControllers)[static_cast<size_t>(IndexOfSideBCtrlrOfPoint(i))] += d;
  if (dragSideA) (*curveControllers)[static_cast<size_t>(IndexOfSideBCtrlrOfPoint(i) - 1)] += d;
  OnUpdated.raise();
}

void Path::MoveCurveController(int i, const Vector3& pos, bool mirror, bool matchSize) {
  Vector3& ctrl = at(curveControllers, i, "curveControllers");
  // The first and last controllers have no partner across a point, so there is nothing to mirror.
  if (i == 0 || !mirror || i == LastCrvCtrlrIndex()) {
    ctrl = pos;
    return;
  }
  // Controllers 3 and 4 are partners around point 2: 3 is odd and looks up to 4, 4 is even and
  // looks down to 3.
  int j = IsSideBController(i) ? i - 1 : i + 1;
  int p = IndexOfPointOfCtrlr(i);
  Vector3 point = at(segmentEnds, p, "segmentEnds");
  Vector3& partner = at(curveControllers, j, "curveControllers");
  ctrl = pos;
  Vector3 h = point - pos;
  // With the point at the origin, pos (0, 0, -3) and a partner 2 away, matchSize puts the partner
  // at (0, 0, 3); otherwise it keeps its length and lands at (0, 0, 2).
  if (matchSize) partner = point + h;
  else partner = point + h.normalized() * (partner - point).length();
  OnUpdated.raise();
}

}  // namespace skytoss
