/*
 * Sizes a canvas from the screen's aspect, shifts its widgets when that size changes, and joins or
 * leaves the UiSystem as it is enabled or disabled.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/UiSystem.h"

namespace sky {

Vector2 Canvas::sizeForScreen(Vector2 screen) {
  // A 720 by 1280 screen gives 1080 by 1920; a screen with no area gets that size too.
  if (screen.x <= 0 || screen.y <= 0) return {ReferenceWidth, ReferenceWidth * 16.0f / 9.0f};
  return {ReferenceWidth, ReferenceWidth * screen.y / screen.x};
}

namespace {
// Moves the children of t so their anchored positions hold when t's rectangle changes size.
void refit(Transform& t, BoxExtent before, BoxExtent after) {
  for (Transform* child : t.children()) {
    if (child->object().component<Canvas>()) continue;  // a nested canvas fits itself
    BoxGeometry g = BoxGeometry::of(*child);
    Vector2 shift = g.referenceIn(after.size, after.pivot) - g.referenceIn(before.size, before.pivot);
    if (shift.x != 0 || shift.y != 0) {
      Vector3 p = child->localPosition();
      child->setLocalPosition({p.x + shift.x, p.y + shift.y, p.z});
    }
    // A child's own size can depend on its parent's, so its old and new extents are passed down in
    // turn.
    refit(*child, {g.sizeIn(before.size), g.pivot}, {g.sizeIn(after.size), g.pivot});
  }
}
}  // namespace

void Canvas::fit(Vector2 newSize) {
  // Read before fitted_ is set, while size() still returns the design size on a first fit.
  Vector2 old = size();
  fitted_ = true;
  size_ = newSize;
  if (std::fabs(old.x - newSize.x) < 1e-3f && std::fabs(old.y - newSize.y) < 1e-3f) return;
  refit(transform(), {old, {0, 0}}, {newSize, {0, 0}});
}

void Canvas::onEnabled() {
  if (UiSystem* ui = UiSystem::find()) ui->addCanvas(this);
}

void Canvas::onDisabled() {
  if (UiSystem* ui = UiSystem::find()) ui->removeCanvas(this);
}

}  // namespace sky
