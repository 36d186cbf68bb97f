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
      .field("maxDistance", &DistanceManagerUI::maxDistance)
      .field("fillImage", &DistanceManagerUI::fillImage)
      .field("currentObj", &DistanceManagerUI::currentObj)
      .field("bestObj", &DistanceManagerUI::bestObj)
      .field("currentTxt", &DistanceManagerUI::currentTxt)
      .field("bestTxt", &DistanceManagerUI::bestTxt)
      .field("maxDistanceTxt", &DistanceManagerUI::maxDistanceTxt)
      .method("SetCurrentDistance", &DistanceManagerUI::SetCurrentDistance);
}

}  // namespace skytoss
