/*
 * Turns the pickup a little each frame and, on contact with an object tagged "Player", raises the
 * shared notification and deactivates the object, whose inactive state then marks it as collected.
 */
#include "spline/Collectible.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/time/Time.h"

namespace skytoss {

using namespace sky;

Notification Collectible::OnGreenCollected;

// Scaled by frame time, so a rotSpeed of 90 makes a quarter turn per second at any frame rate.
void Collectible::onFrame() { transform().rotate({0, rotSpeed * sky::Time::delta(), 0}, sky::Space::Self); }

void Collectible::onTriggerEnter(const sky::Contact& other) {
  // A second contact in the same step must not count the pickup again.
  if (!object().activeInHierarchy()) return;
  if (!other.object || !other.object->compareTag("Player")) return;
  OnGreenCollected.raise();
  object().setActive(false);
}

void Collectible::registerType(TypeRegistry& r) {
  r.component<Collectible>()
      .field("rotSpeed", &Collectible::rotSpeed)
      .hint("Degrees per second the pickup turns about its own up axis.");
}

}  // namespace skytoss
