#include "spline/Murderer.h"

#include "platform/core/SceneObject.h"
#include "spline/WinLoseCondition.h"

namespace skytoss {

void Murderer::onTriggerEnter(const sky::Contact& other) {
  if (other.object && other.object->compareTag("Player")) WinLoseCondition::Restart();
}

}  // namespace skytoss
