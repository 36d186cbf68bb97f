/*
 * Multiplies a graphic's colour by the tint of its object's Button, if that component is enabled.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"

namespace sky {

Color Graphic::drawColor() const {
  const Button* b = component<Button>();
  return b && b->enabled() ? color * b->tint() : color;
}

}  // namespace sky
