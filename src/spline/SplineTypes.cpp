#include "spline/SplineTypes.h"

#include "spline/Collectible.h"
#include "spline/GreensCounter.h"
#include "spline/MeshDataHolder.h"
#include "spline/Murderer.h"
#include "spline/Path.h"
#include "spline/RoadStrip.h"
#include "spline/SplinePoint.h"
#include "spline/TraverseSpline.h"
#include "spline/WinLoseCondition.h"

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
    t.resize = [](void* l, size_t n) {
      A& a = *static_cast<A*>(l);
      if (!a) a = std::make_shared<std::vector<Vector3>>();
      a->resize(n);
    };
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

void Path::registerType(sky::TypeRegistry& r) {
  r.record<Path>("Path")
      .field("segmentEnds", &Path::segmentEnds)
      .field("curveControllers", &Path::curveControllers)
      .field("segmentVectors", &Path::segmentVectors)
      .field("recordedPreVerticalDir", &Path::recordedPreVerticalDir);
}

void registerSplineTypes(sky::TypeRegistry& r) {
  if (r.findComponent(MeshDataHolder::TypeName)) return;  // once: a second run would add every field again
  r.record<SplinePoint>("SplinePoint").field("position", &SplinePoint::position).field("rotation", &SplinePoint::rotation);
  Path::registerType(r);
  r.component<MeshDataHolder>()
      .field("path", &MeshDataHolder::path)
      .field("splinePoints", &MeshDataHolder::splinePoints)
      .field("meshWidth", &MeshDataHolder::meshWidth);
  r.component<TraverseSpline>()
      .field("road", &TraverseSpline::road)
      .field("traversalSpeed", &TraverseSpline::traversalSpeed)
      .field("sweepDist", &TraverseSpline::sweepDist);
  r.component<Collectible>().field("rotSpeed", &Collectible::rotSpeed);
  r.component<GreensCounter>();
  r.component<WinLoseCondition>().method("UpdateBanner", &WinLoseCondition::UpdateBanner);
  r.component<Murderer>();
  r.component<RoadStrip>().field("road", &RoadStrip::road).field("uvPerUnit", &RoadStrip::uvPerUnit).method("Rebuild", &RoadStrip::Rebuild);
}

}  // namespace skytoss
