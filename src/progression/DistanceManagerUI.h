// DistanceManagerUI: a distance bar with the current, best and maximum distances as numbers.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace sky {

class Image;
class Text;
class TypeRegistry;

/// Scene singleton; the display values are set through Init and SetCurrentDistance (or authored).
class DistanceManagerUI : public Component {
  SKY_COMPONENT(DistanceManagerUI)

 public:
  static inline Ref<DistanceManagerUI> instance;

  float best = 0;
  /// The distance that fills the bar.
  float maxDistance = 0;
  float currentDistance = 0;
  Ref<Image> fillImage;
  /// Markers; nothing moves them.
  Ref<Transform> currentObj;
  Ref<Transform> bestObj;
  Ref<Text> currentTxt;
  Ref<Text> bestTxt;
  Ref<Text> maxDistanceTxt;
  /// Last fill fraction, 0..1.
  float ratio = 0;

  /// Stores both and writes them into the best and maximum texts.
  void Init(float maxDistance, float best);
  /// Fills the bar by distance / maxDistance and shows the distance truncated to a whole number.
  void SetCurrentDistance(float distance);

  void onCreated() override;

  static void registerType(TypeRegistry& r);
};

}  // namespace sky
