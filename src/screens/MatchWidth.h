// MatchWidth: keeps a perspective camera's horizontal field of view on screens of any aspect.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class Camera;
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// On a camera object; only cameras marked as perspective are changed.
class MatchWidth : public sky::Component {
  SKY_COMPONENT(MatchWidth)

 public:
  /// Meant for non-perspective cameras; not applied.
  float sceneWidth = 10;
  /// The horizontal field of view to keep, in degrees.
  float horizontalFoV = 60;
  bool is3DCamera = false;
  /// The camera on the same object, found before the first frame.
  sky::Ref<sky::Camera> _camera;

  /// The vertical field of view that gives `horizontalFoV` across a screen of width x height pixels.
  static float verticalFieldOfView(float horizontalFoV, float width, float height);

  void onFirstFrame() override;
  void onFrame() override;

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
