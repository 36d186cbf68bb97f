// DangerEffect: a warning overlay that fills up over a given time.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

namespace sky {

/// The fill-up overlay (scene singleton), on the object of its image.
class DangerEffect : public Component {
  SKY_COMPONENT(DangerEffect)

 public:
  static inline Ref<DangerEffect> instance;

  float timeToFill = 0;
  bool canFill = false;
  Ref<Image> myImage;
  Ref<SceneObject> textOutOFMoves;

  /// Starts filling over `duration` seconds; ignored while already filling.
  void startingTheEffect(float duration);
  /// Stops and hides the overlay; only while filling.
  void stopTheEffect();

  void onCreated() override { instance = this; }
  void onDestroyed() override;
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace sky
