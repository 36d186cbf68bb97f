/*
 * Registers the spline types by calling each one's own registerType on the given registry.
 */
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

namespace skytoss {

void registerSplineTypes(sky::TypeRegistry& r) {
  // MeshDataHolder stands for the whole set, so registering it separately beforehand would make
  // this call skip all the others.
  if (r.findComponent(MeshDataHolder::TypeName)) return;  // once: a second run would add every field again
  SplinePoint::registerType(r);
  Path::registerType(r);
  MeshDataHolder::registerType(r);
  TraverseSpline::registerType(r);
  Collectible::registerType(r);
  GreensCounter::registerType(r);
  WinLoseCondition::registerType(r);
  Murderer::registerType(r);
  RoadStrip::registerType(r);
}

}  // namespace skytoss
