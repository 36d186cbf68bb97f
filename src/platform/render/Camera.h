// Camera: a perspective view of the scene drawn to the whole drawable; cameras draw in depth order.
#pragma once
#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

namespace sky {

/// What a camera clears to before it draws.
enum class CameraClear { Sky, SolidColor, DepthOnly, Nothing };

/// A perspective camera looking along its object's forward axis. Only active, enabled cameras draw.
class Camera : public Component {
  SKY_COMPONENT(Camera)

 public:
  float fieldOfView = 60.0f;  ///< vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  CameraClear clear = CameraClear::Sky;
  Color backgroundColor = Color(0.19f, 0.3f, 0.47f);
  /// Lower depth draws first; a higher one draws over it.
  float depth = 0.0f;

  /// Width over height of what the camera draws to.
  float aspect() const;
  /// A world point in drawable pixels (origin bottom-left) and its distance along the view.
  Vector3 worldToScreenPoint(const Vector3& world) const;
};

}  // namespace sky
