// StartTheGame: the tutorial panel, shown until the first accepted tap.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {

/// The tutorial panel's switch (scene singleton).
class StartTheGame : public Component {
  SKY_COMPONENT(StartTheGame)

 public:
  static inline Ref<StartTheGame> instance;

  bool firstClick = false;
  Ref<SceneObject> startingPanel;

  /// Hides the tutorial panel on the first call; later calls do nothing.
  void hideTutorial();

  void onCreated() override { instance = this; }
  void onDestroyed() override;
};

}  // namespace sky
