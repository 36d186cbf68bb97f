#include "placement/PlacementTypes.h"

#include "placement/CirclePositioner.h"
#include "placement/GridPositioner.h"
#include "placement/OrvCircle.h"
#include "placement/OrvGrid.h"
#include "placement/OrvLine.h"

namespace skytoss {

void registerPlacementTypes(sky::TypeRegistry& r) {
  if (r.findComponent(OrvLine::TypeName)) return;  // once: a second run would add every field again
  GridPositioner::registerType(r);
  CirclePositioner::registerType(r);
  OrvLine::registerType(r);
  OrvGrid::registerType(r);
  OrvCircle::registerType(r);
}

}  // namespace skytoss
