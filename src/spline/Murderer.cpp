/*
 * Restarts the level on contact with an object tagged "Player"; contacts without an object and
 * other tags are ignored.
 */
#include "spline/Murderer.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "spline/WinLoseCondition.h"

namespace skytoss {

using namespace sky;

void Murderer::onTriggerEnter(const sky::Contact& other) {
  if (other.object && other.object->compareTag("Player")) WinLoseCondition::Restart();
}

void Murderer::registerType(TypeRegistry& r) {
  r.component<Murderer>();
}

}  // namespace skytoss
