// CameraManager: the camera hand-over from the launcher rig to the flyer rig.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The camera hand-over (scene singleton).
class CameraManager : public sky::Component {
  SKY_COMPONENT(CameraManager)

 public:
  static inline sky::Ref<CameraManager> instance;

  sky::Ref<sky::SceneObject> camForFatty;
  sky::Ref<sky::SceneObject> camForSkinny;

  /// Mirrors the launcher rig's heading between 0.5 s and 1.5 s of real time, then hands over.
  void focusOnLaunched();
  /// Normal speed, flyer rig on, launcher rig off, the flyer's control sequence.
  void onCameraPanDone();

  void onCreated() override { instance = this; }

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
