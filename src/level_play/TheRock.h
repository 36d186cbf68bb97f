// TheRock: a rock obstacle that ends the level play on contact with the flyer.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {

/// On a rock template; its object carries a trigger volume.
class TheRock : public Component {
  SKY_COMPONENT(TheRock)

 public:
  Ref<SceneObject> fx;
  bool hasExploded = false;

  /// Removes the rock once it is 50 units below the flyer.
  void onPhysicsStep() override;
  void onTriggerEnter(const Contact& other) override;
};

}  // namespace sky
