// Camera: a perspective view of the scene drawn to the whole drawable; cameras draw in depth order.
#pragma once
#include <vector>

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

class Runtime;

/// Puts `cameras` in the order they draw: by depth, equal depths keeping their order (the order the
/// runtime lists them in, which is the order they were made). The last one's picture is on top.
void sortInDrawOrder(std::vector<const Camera*>& cameras);
/// The camera whose picture is on top of the frame: the last of the active ones to draw; nullptr when none.
const Camera* drawingCamera(Runtime& runtime);

}  // namespace sky
