// CameraManager: the camera hand-over from the launcher rig to the flyer rig.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {

/// The camera hand-over (scene singleton).
class CameraManager : public Component {
  SKY_COMPONENT(CameraManager)

 public:
  static inline Ref<CameraManager> instance;

  Ref<SceneObject> camForFatty;
  Ref<SceneObject> camForSkinny;

  /// Mirrors the launcher rig's heading between 0.5 s and 1.5 s of real time, then hands over.
  void focusOnLaunched();
  /// Normal speed, flyer rig on, launcher rig off, the flyer's control sequence.
  void onCameraPanDone();

  void onCreated() override { instance = this; }
  void onDestroyed() override;
};

}  // namespace sky
