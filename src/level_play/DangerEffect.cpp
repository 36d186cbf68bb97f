/*
 * Runs a warning overlay: a start call empties and shows the image, the frame step adds to its
 * fill, and a stop call hides it together with its text. canFill gates all three. The image is
 * captured on the first frame, so a start has to come after that.
 */
#include "level_play/DangerEffect.h"

#include "platform/content/TypeRegistry.h"
#include "platform/time/Time.h"

namespace skytoss {

using namespace sky;

void DangerEffect::onFirstFrame() {
  myImage = component<Image>();
  myImage->setEnabled(false);
}

void DangerEffect::startingTheEffect(float duration) {
  if (canFill) return;
  timeToFill = duration;
  myImage->setFillAmount(0);
  myImage->setEnabled(true);
  canFill = true;
  textOutOFMoves->setActive(true);
}

void DangerEffect::onFrame() {
  if (!canFill) return;
  // Adds this frame's share of the duration: with timeToFill 4, a 0.1 s frame adds 0.025.
  myImage->setFillAmount(myImage->fillAmount() + (1.0f / timeToFill) * Time::delta());
}

void DangerEffect::stopTheEffect() {
  if (!canFill) return;
  canFill = false;
  myImage->setEnabled(false);
  textOutOFMoves->setActive(false);
}

void DangerEffect::registerType(TypeRegistry& r) {
  r.component<DangerEffect>()
      .field("textOutOFMoves", &DangerEffect::textOutOFMoves)
      .hint("Warning text shown together with the filling overlay.")
      .method("startingTheEffect", &DangerEffect::startingTheEffect)
      .method("stopTheEffect", &DangerEffect::stopTheEffect);
}

}  // namespace skytoss
