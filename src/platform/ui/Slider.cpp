/*
 * Holds a value in 0..1 and mirrors it into the fill box's right anchor. Drags become a fraction
 * of the width and pass through the same setter as calls from code.
 */
#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace sky {

void Slider::setValue(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  // Done before the equality test, so setting the same value still refreshes the fill.
  if (RectBox* f = fillBox.tryGet()) f->anchorMax.x = v;
  if (v == value_) return;
  value_ = v;
  // Iterates a copy, since a handler may add another and reallocate the list.
  auto handlers = handlers_;
  for (auto& fn : handlers) Runtime::current().guarded(this, "value changed", [&] { fn(v); });
}

void Slider::dragTo(Vector2 worldPoint) {
  BoxExtent e = boxExtent(transform());
  if (e.size.x <= 0) return;
  Vector3 local = transform().inverseTransformPoint({worldPoint.x, worldPoint.y, transform().position().z});
  // A point 50 right of the left edge of a slider 200 wide gives 0.25; points outside are clamped
  // by setValue.
  setValue((local.x - e.localMin().x) / e.size.x);
}

void Slider::onFirstFrame() {
  if (RectBox* f = fillBox.tryGet()) f->anchorMax.x = value_;
}

}  // namespace sky
