/*
 * Turns an object left or right towards its target each frame, using nothing but the target's x.
 */
#include "level_play/BillBoardingEffect.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"

namespace skytoss {

using namespace sky;

void BillBoardingEffect::onFrame() {
  Transform& t = transform();
  const Vector3 own = t.position();
  // Keeping its own y and z makes the direction purely sideways, so height differences never tilt
  // it.
  t.lookAt(Vector3(target->position().x, own.y, own.z), Vector3::up());
}

void BillBoardingEffect::registerType(TypeRegistry& r) {
  r.component<BillBoardingEffect>()
      .field("target", &BillBoardingEffect::target)
      .hint("The object this one keeps turning towards, around its vertical axis only.");
}

}  // namespace skytoss
