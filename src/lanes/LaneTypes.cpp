#include "lanes/LaneTypes.h"

#include "lanes/InputTracker.h"
#include "lanes/SideMover.h"
#include "level_play/SwerveInputSystem.h"

namespace skytoss {

void registerLaneTypes(sky::TypeRegistry& r) {
  r.component<SwerveInputSystem>();
  r.component<InputTracker>().field("inputAccArea", &InputTracker::inputAccArea).field("deadZone", &InputTracker::deadZone);
  r.component<SideMover>()
      .field("lateralSpeed", &SideMover::lateralSpeed)
      .field("roadEdgeMargin", &SideMover::roadEdgeMargin)
      .field("sweepDist", &SideMover::sweepDist)
      .field("swerveInputSystem", &SideMover::swerveInputSystem);
}

}  // namespace skytoss
