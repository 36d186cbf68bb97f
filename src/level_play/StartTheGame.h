// StartTheGame: the tutorial panel, shown until the first accepted tap.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The tutorial panel's switch (scene singleton).
class StartTheGame : public sky::Component {
  SKY_COMPONENT(StartTheGame)

 public:
  static inline sky::Ref<StartTheGame> instance;

  bool firstClick = false;
  sky::Ref<sky::SceneObject> startingPanel;

  /// Hides the tutorial panel on the first call; later calls do nothing.
  void hideTutorial();

  void onCreated() override { instance = this; }

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
