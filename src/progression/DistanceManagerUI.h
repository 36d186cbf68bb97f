// DistanceManagerUI: a distance bar with the current, best and maximum distances as numbers.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sky {
class Image;
class Text;
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Scene singleton; the display values are set through Init and SetCurrentDistance (or authored).
class DistanceManagerUI : public sky::Component {
  SKY_COMPONENT(DistanceManagerUI)

 public:
  static inline sky::Ref<DistanceManagerUI> instance;

  float best = 0;
  /// The distance that fills the bar.
  float maxDistance = 0;
  float currentDistance = 0;
  sky::Ref<sky::Image> fillImage;
  /// Markers; nothing moves them.
  sky::Ref<sky::Transform> currentObj;
  sky::Ref<sky::Transform> bestObj;
  sky::Ref<sky::Text> currentTxt;
  sky::Ref<sky::Text> bestTxt;
  sky::Ref<sky::Text> maxDistanceTxt;
  /// Last fill fraction, 0..1.
  float ratio = 0;

  /// Stores both and writes them into the best and maximum texts.
  void Init(float maxDistance, float best);
  /// Fills the bar by distance / maxDistance and shows the distance truncated to a whole number.
  void SetCurrentDistance(float distance);

  void onCreated() override;

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
