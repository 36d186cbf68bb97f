// SkyChanger: at a marked altitude swaps the sky, fog and clouds, once.
#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"

namespace sky {

/// The sky change (scene singleton); its object carries a trigger volume at the chosen altitude.
class SkyChanger : public Component {
  SKY_COMPONENT(SkyChanger)

 public:
  static inline Ref<SkyChanger> instance;

  std::shared_ptr<Material> skyBoxMat;
  Color skyFogColor;
  Ref<SceneObject> cloudFx;
  Ref<Transform> cloudsParent;
  bool hasChanged = false;

  /// Deactivates every direct child of cloudsParent.
  void disableAllClouds();

  void onCreated() override { instance = this; }
  void onDestroyed() override;
  void onTriggerEnter(const Contact& other) override;
};

}  // namespace sky
