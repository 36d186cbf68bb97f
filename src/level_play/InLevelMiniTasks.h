// InLevelMiniTasks: the height marker above the flyer, the camera shake, motion lines and confetti.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldText.h"

namespace sky {

/// Flight decorations (scene singleton).
class InLevelMiniTasks : public Component {
  SKY_COMPONENT(InLevelMiniTasks)

 public:
  static inline Ref<InLevelMiniTasks> instance;

  Ref<SceneObject> motionLines;
  Ref<SceneObject> winConfetti;
  Ref<SceneObject> heightIndicator;
  Ref<WorldText> heightLabel;
  Ref<Camera> camForSkinny;

  /// Motion lines off, confetti on; the transform is not used.
  void onReachingMaxHeight(Transform& slimCharacter);
  /// Restarts the "Shake" tweens on the flight camera's object.
  void shakeTheCam();
  /// The marker's text for a flyer at height y: y + 10 truncated toward zero, then "m".
  static std::string heightText(float y);

  void onCreated() override { instance = this; }
  void onDestroyed() override;
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace sky
