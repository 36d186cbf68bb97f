#include "level_play/BillBoardingEffect.h"

#include "platform/core/Transform.h"

namespace sky {

void BillBoardingEffect::onFrame() {
  Transform& t = transform();
  const Vector3 own = t.position();
  t.lookAt(Vector3(target->position().x, own.y, own.z), Vector3::up());
}

}  // namespace sky
