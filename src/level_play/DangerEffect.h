// DangerEffect: a warning overlay that fills up over a given time.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The fill-up overlay (scene singleton), on the object of its image.
class DangerEffect : public sky::Component {
  SKY_COMPONENT(DangerEffect)

 public:
  static inline sky::Ref<DangerEffect> instance;

  float timeToFill = 0;
  bool canFill = false;
  sky::Ref<sky::Image> myImage;
  sky::Ref<sky::SceneObject> textOutOFMoves;

  /// Starts filling over `duration` seconds; ignored while already filling.
  void startingTheEffect(float duration);
  /// Stops and hides the overlay; only while filling.
  void stopTheEffect();

  void onCreated() override { instance = this; }
  void onFirstFrame() override;
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
