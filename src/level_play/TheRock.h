// TheRock: a rock obstacle that ends the level play on contact with the flyer.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// On a rock template; its object carries a trigger volume.
class TheRock : public sky::Component {
  SKY_COMPONENT(TheRock)

 public:
  sky::Ref<sky::SceneObject> fx;
  bool hasExploded = false;

  /// Removes the rock once it is 50 units below the flyer.
  void onPhysicsStep() override;
  void onTriggerEnter(const sky::Contact& other) override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
