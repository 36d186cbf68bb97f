// InLevelMiniTasks: the height marker above the flyer, the camera shake, motion lines and confetti.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/WorldText.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Flight decorations (scene singleton).
class InLevelMiniTasks : public sky::Component {
  SKY_COMPONENT(InLevelMiniTasks)

 public:
  static inline sky::Ref<InLevelMiniTasks> instance;

  sky::Ref<sky::SceneObject> motionLines;
  sky::Ref<sky::SceneObject> winConfetti;
  sky::Ref<sky::SceneObject> heightIndicator;
  sky::Ref<sky::WorldText> heightLabel;
  sky::Ref<sky::Camera> camForSkinny;

  /// Motion lines off, confetti on; the transform is not used.
  void onReachingMaxHeight(sky::Transform& slimCharacter);
  /// Restarts the "Shake" tweens on the flight camera's object.
  void shakeTheCam();
  /// The marker's text for a flyer at height y: y + 10 truncated toward zero, then "m".
  static std::string heightText(float y);

  void onCreated() override { instance = this; }
  void onFirstFrame() override;
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
