#include "level_play/ConstantRotate.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "platform/time/Time.h"
#include "screens/CoreLoopUi.h"

namespace skytoss {

using namespace sky;

void ConstantRotate::onFrame() {
  // Scenes without the game loop (showcases) have no CoreLoopUi: there is nothing to lose, so keep turning.
  const CoreLoopUi* loop = CoreLoopUi::instance.tryGet();
  if (loop && loop->hasLost) return;
  Vector3 e = transform().localEulerAngles();
  e.y += speed * Time::delta();
  transform().setLocalEulerAngles(e);
}

void ConstantRotate::registerType(TypeRegistry& r) {
  r.component<ConstantRotate>()
      .field("speed", &ConstantRotate::speed)
      .hint("Degrees per second the object turns about its vertical axis; it stops after a lost level.");
}

}  // namespace skytoss
