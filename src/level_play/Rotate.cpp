/*
 * Turns the object a little each frame.
 */
#include "level_play/Rotate.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "platform/time/Time.h"

namespace skytoss {

using namespace sky;

// Scaling by the frame time keeps the turn rate independent of the frame rate: 90 degrees per
// second over 0.02 s is 1.8 degrees.
void Rotate::onFrame() { transform().rotate(Vector3(0, Speed * Time::delta(), 0), Space::Self); }

void Rotate::registerType(TypeRegistry& r) {
  r.component<Rotate>()
      .field("Speed", &Rotate::Speed)
      .hint("Degrees per second the object turns about its own vertical axis.");
}

}  // namespace skytoss
