#include "lanes/LaneTypes.h"

#include "lanes/InputTracker.h"
#include "lanes/SideMover.h"
#include "level_play/SwerveInputSystem.h"

namespace skytoss {

void registerLaneTypes(sky::TypeRegistry& r) {
  if (r.findComponent(SideMover::TypeName)) return;  // once: a second run would add every field again
  SwerveInputSystem::registerType(r);
  InputTracker::registerType(r);
  SideMover::registerType(r);
}

}  // namespace skytoss
