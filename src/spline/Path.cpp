/*
 * Stores a path's arrays, copies them deeply, answers counts and checked reads, and describes the
 * arrays to the content system as lists. An array may be null, meaning absent, which the counts
 * report as 0. A path of n points has n - 1 segments and needs 2(n - 1) curve controllers, and
 * GetSegmentBezierPoints relies on that layout.
 */
#include "spline/Path.h"

#include "platform/content/TypeRegistry.h"
#include "spline/PathArrays.h"

namespace skytoss {

using namespace sky;

using path_detail::at;

Notification Path::OnUpdated;

namespace {
// Null stays null, so a copy keeps the difference between an absent array and an empty one.
Path::Array copyOf(const Path::Array& a) {
  return a ? std::make_shared<std::vector<Vector3>>(*a) : nullptr;
}
Path::Array fresh() { return std::make_shared<std::vector<Vector3>>(); }
}  // namespace

Path::Path() : Path(Vector3::zero()) {}

Path::Path(const Vector3& startPos)
    : segmentEnds(std::make_shared<std::vector<Vector3>>(1, startPos)),
      curveControllers(fresh()),
      segmentVectors(fresh()) {}

Path::Path(Array pts, Array ctrlrs, Array segVecs, const Vector3& preVertDir)
    : segmentEnds(std::move(pts)),
      curveControllers(std::move(ctrlrs)),
      segmentVectors(std::move(segVecs)),
      recordedPreVerticalDir(preVertDir) {}

Path::Path(const Path& copy)
    : segmentEnds(copyOf(copy.segmentEnds)),
      curveControllers(copyOf(copy.curveControllers)),
      segmentVectors(copyOf(copy.segmentVectors)),
      recordedPreVerticalDir(copy.recordedPreVerticalDir) {}

Path& Path::operator=(const Path& copy) {
  // Self-assignment keeps the present arrays instead of swapping in equal copies, so whoever
  // shares them still sees later edits.
  if (this != &copy) {
    segmentEnds = copyOf(copy.segmentEnds);
    curveControllers = copyOf(copy.curveControllers);
    segmentVectors = copyOf(copy.segmentVectors);
    recordedPreVerticalDir = copy.recordedPreVerticalDir;
  }
  return *this;
}

int Path::NumberOfPoints() const { return segmentEnds ? static_cast<int>(segmentEnds->size()) : 0; }

// An absent array gives 0, but a present and empty one gives -1.
int Path::LastPointIndex() const { return segmentEnds ? NumberOfPoints() - 1 : 0; }

// Only an absent array falls back to zero; an empty one asks for index -1, which the checked read
// rejects.
Vector3 Path::LastPoint() const {
  if (!segmentEnds) return Vector3::zero();
  return at(segmentEnds, NumberOfPoints() - 1, "segmentEnds");
}

int Path::NumberOfCrvCtrlrs() const { return curveControllers ? static_cast<int>(curveControllers->size()) : 0; }

int Path::LastCrvCtrlrIndex() const { return curveControllers ? NumberOfCrvCtrlrs() - 1 : 0; }

// The fallback for an absent array is (1, 1, 1), unlike the zero of LastPoint; an empty array
// throws.
Vector3 Path::LastCrvController() const {
  if (!curveControllers) return Vector3::one();
  return at(curveControllers, NumberOfCrvCtrlrs() - 1, "curveControllers");
}

int Path::NumberOfSegs() const {
  // No points would give -1 segments, hence the clamp to 0.
  int n = NumberOfPoints() - 1;
  return n < 0 ? 0 : n;
}

std::array<Vector3, 4> Path::GetSegmentBezierPoints(int i) const {
  // Each read is checked in order, so a missing segment fails before anything is returned.
  Vector3 p0 = at(segmentEnds, i, "segmentEnds");
  // Segment 1, for example, uses points 1 and 2 with controllers 2 and 3.
  Vector3 p1 = at(curveControllers, 2 * i, "curveControllers");
  Vector3 p2 = at(curveControllers, 2 * i + 1, "curveControllers");
  Vector3 p3 = at(segmentEnds, i + 1, "segmentEnds");
  return {p0, p1, p2, p3};
}

}  // namespace skytoss

namespace sky {

// A path's arrays are stored as plain lists; an absent one reads as empty and is created when filled.
// Copies get arrays of their own, so a copied holder never edits the original's path.
template <>
const ValueType& valueType<skytoss::Path::Array>() {
  using A = skytoss::Path::Array;
  static const ValueType v = [] {
    ValueType t{ValueKind::List, "list", typeid(A)};
    t.element = &valueType<Vector3>();
    t.size = [](const void* l) -> size_t {
      const A& a = *static_cast<const A*>(l);
      return a ? a->size() : 0;
    };
    // Creates the array even for n = 0, so a resized field counts as present, which the adding
    // operations demand.
    t.resize = [](void* l, size_t n) {
      A& a = *static_cast<A*>(l);
      if (!a) a = std::make_shared<std::vector<Vector3>>();
      a->resize(n);
    };
    // Dereferences without a check: the caller must keep i below the reported size, which is 0 for
    // an absent array.
    t.at = [](void* l, size_t i) -> void* { return &(**static_cast<A*>(l))[i]; };
    t.copy = [](void* d, const void* s) {
      const A& src = *static_cast<const A*>(s);
      *static_cast<A*>(d) = src ? std::make_shared<std::vector<Vector3>>(*src) : nullptr;
    };
    return t;
  }();
  return v;
}

}  // namespace sky

namespace skytoss {

void Path::registerType(TypeRegistry& r) {
  r.record<Path>("Path")
      .field("segmentEnds", &Path::segmentEnds)
      .hint("The path's points, in order along it.")
      .field("curveControllers", &Path::curveControllers)
      .hint("Two curve handles per segment.")
      .field("segmentVectors", &Path::segmentVectors)
      .hint("History of segment directions from path edits; only the second-to-last entry is read.")
      .field("recordedPreVerticalDir", &Path::recordedPreVerticalDir)
      .hint("The last non-vertical direction found while keeping a segment upright; zero until then.");
}

}  // namespace skytoss
