#include "lanes/LaneTypes.h"

#include "lanes/InputTracker.h"
#include "lanes/SideMover.h"
#include "level_play/SwerveInputSystem.h"

namespace skytoss {

void registerLaneTypes(sky::TypeRegistry& r) {
  if (r.findComponent(SideMover::TypeName)) return;  // once: a second run would add every field again
  if (!r.findComponent(SwerveInputSystem::TypeName)) r.component<SwerveInputSystem>();
  r.component<InputTracker>().field("inputAccArea", &InputTracker::inputAccArea).field("deadZone", &InputTracker::deadZone);
  r.component<SideMover>()
      .field("lateralSpeed", &SideMover::lateralSpeed)
      .field("roadEdgeMargin", &SideMover::roadEdgeMargin)
      .field("sweepDist", &SideMover::sweepDist)
      .field("swerveInputSystem", &SideMover::swerveInputSystem);
}

}  // namespace skytoss
