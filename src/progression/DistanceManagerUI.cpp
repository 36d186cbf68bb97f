#include "progression/DistanceManagerUI.h"

#include "platform/content/TypeRegistry.h"
#include "platform/math/Mathf.h"
#include "platform/math/NumberText.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/CoinMath.h"

namespace skytoss {

using namespace sky;

void DistanceManagerUI::onCreated() { instance = this; }

void DistanceManagerUI::Init(float maxDistance_, float best_) {
  maxDistance = maxDistance_;
  best = best_;
  maxDistanceTxt->text = toText(maxDistance);
  bestTxt->text = toText(best);
}

void DistanceManagerUI::SetCurrentDistance(float distance) {
  currentDistance = distance;
  // A bar without a positive maximum has no fraction to show: it stays empty rather than taking NaN.
  ratio = maxDistance > 0 ? Mathf::clamp01(Mathf::clamp(distance, 0.0f, maxDistance) / maxDistance) : 0.0f;
  fillImage->setFillAmount(ratio);
  currentTxt->text = toText(CoinMath::truncateSaturated(distance));
}

void DistanceManagerUI::registerType(TypeRegistry& r) {
  // Init cannot be bound to a control (two arguments), so a scene may author the two values instead.
  r.component<DistanceManagerUI>()
      .field("best", &DistanceManagerUI::best)
      .hint("The best distance shown.")
      .field("maxDistance", &DistanceManagerUI::maxDistance)
      .hint("The distance that fills the bar.")
      .field("fillImage", &DistanceManagerUI::fillImage)
      .hint("The bar that fills with the distance.")
      .field("currentObj", &DistanceManagerUI::currentObj)
      .hint("Marker of the current distance (nothing moves it).")
      .field("bestObj", &DistanceManagerUI::bestObj)
      .hint("Marker of the best distance (nothing moves it).")
      .field("currentTxt", &DistanceManagerUI::currentTxt)
      .hint("Text that shows the current distance.")
      .field("bestTxt", &DistanceManagerUI::bestTxt)
      .hint("Text that shows the best distance.")
      .field("maxDistanceTxt", &DistanceManagerUI::maxDistanceTxt)
      .hint("Text that shows the distance that fills the bar.")
      .method("SetCurrentDistance", &DistanceManagerUI::SetCurrentDistance);
}

}  // namespace skytoss
