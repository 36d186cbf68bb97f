// The two vertex-spline builders of Path.
#include <cmath>
#include <string>

#include "platform/core/Errors.h"
#include "spline/Path.h"

namespace skytoss {

using namespace sky;

namespace {

void requirePositiveSpacing(float spacing, const char* builder) {
  // With no positive spacing the parameter never advances.
  if (!(spacing > 0.0f))
    throw sky::ArgumentError(std::string("Path.") + builder + ": spacing must be greater than 0, got " +
                             std::to_string(spacing) + ".");
}

float estimatedLength(const std::array<Vector3, 4>& p) {
  return Vector3::distance(p[0], p[3]) +
         (Vector3::distance(p[0], p[1]) + Vector3::distance(p[1], p[2]) + Vector3::distance(p[2], p[3])) * 0.5f;
}

// The skeleton both builders share; `accept` pulls an over-far sample back and decides whether to keep it.
template <class Accept>
std::vector<SplinePoint> build(const Path& path, float spacing, float& meshLength, Accept&& accept) {
  std::vector<SplinePoint> out;
  SplinePoint previous = SplinePoint::GetSplinePointAt(path, 0, 0.0f);
  meshLength = 0.0f;
  out.push_back(previous);
  for (int s = 0; s < path.NumberOfSegs(); ++s) {
    float est = estimatedLength(path.GetSegmentBezierPoints(s));
    float step = spacing / est;
    // Coinciding control points give no length to walk; only the end point is taken from them.
    if (est > 0.0f && std::isfinite(step) && step > 0.0f) {
      float t = 0.0f;
      while (t < 1.0f) {
        float next = t + step;
        if (!(next > t)) break;  // the step is below the float resolution here
        t = next;
        SplinePoint S = SplinePoint::GetSplinePointAt(path, s, t);
        if (Vector3::distance(previous.position, S.position) < spacing) continue;
        accept(s, step, t, previous, S, out);
        meshLength += Vector3::distance(previous.position, S.position);
        previous = S;
      }
    }
    if (s == path.NumberOfSegs() - 1) {
      SplinePoint E = SplinePoint::GetSplinePointAt(path, s, 1.0f);
      out.push_back(E);
      meshLength += Vector3::distance(previous.position, E.position);
    }
  }
  return out;
}

}  // namespace

std::vector<SplinePoint> Path::PathToVertexSpline(float spacing, float& meshLength) const {
  requirePositiveSpacing(spacing, "PathToVertexSpline");
  return build(*this, spacing, meshLength,
               [&](int s, float step, float& t, const SplinePoint& previous, SplinePoint& S,
                   std::vector<SplinePoint>& out) {
                 float back = step * 0.01f;
                 // Never below the segment's start: a gap left by the segment before cannot be closed there.
                 while (Vector3::distance(previous.position, S.position) > spacing && t > 0.0f) {
                   float earlier = t - back;
                   if (earlier < 0.0f) earlier = 0.0f;
                   if (!(earlier < t)) break;
                   t = earlier;
                   S = SplinePoint::GetSplinePointAt(*this, s, t);
                 }
                 out.push_back(S);
               });
}

std::vector<SplinePoint> Path::PathToVertexSplineOpti(float spacing, float minDeltaAngle, float& meshLength,
                                                      int precision) const {
  requirePositiveSpacing(spacing, "PathToVertexSplineOpti");
  return build(*this, spacing, meshLength,
               [&](int s, float step, float& t, const SplinePoint& previous, SplinePoint& S,
                   std::vector<SplinePoint>& out) {
                 float back = precision > 0 ? (1.0f / static_cast<float>(precision)) * step : 0.0f;
                 for (int k = 0; k < precision; ++k) {
                   if (Vector3::distance(previous.position, S.position) > spacing) {
                     t -= back;
                     S = SplinePoint::GetSplinePointAt(*this, s, t);
                   }
                 }
                 float angle = Quaternion::angle(S.rotation, previous.rotation);
                 if (std::fabs(angle) > minDeltaAngle) out.push_back(S);
               });
}

}  // namespace skytoss
