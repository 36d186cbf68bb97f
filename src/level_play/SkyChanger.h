// SkyChanger: at a marked altitude swaps the sky, fog and clouds, once.
#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The sky change (scene singleton); its object carries a trigger volume at the chosen altitude.
class SkyChanger : public sky::Component {
  SKY_COMPONENT(SkyChanger)

 public:
  static inline sky::Ref<SkyChanger> instance;

  std::shared_ptr<sky::Material> skyBoxMat;
  sky::Color skyFogColor;
  sky::Ref<sky::SceneObject> cloudFx;
  sky::Ref<sky::Transform> cloudsParent;
  bool hasChanged = false;

  /// Deactivates every direct child of cloudsParent.
  void disableAllClouds();
  /// For a flight from height `fromY` to `toY` climbing `pace` times the authored speed: moves the change
  /// up so it comes as many seconds into the flight as at the authored speed, and down to at most
  /// `latestShare` of the climb, so every flight sees it.
  void keepPace(float fromY, float toY, float pace);
  static constexpr float latestShare = 0.6f;

  void onCreated() override { instance = this; }
  void onTriggerEnter(const sky::Contact& other) override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
