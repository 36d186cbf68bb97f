/*
 * Projects world points to drawable pixels and picks the camera whose picture ends up on top. The
 * projection takes its aspect ratio from the current screen size. The pick gathers the active
 * cameras, sorts them by depth and takes the last.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "RenderMathInternal.h"
#include "platform/render/Renderer.h"

namespace sky {

float Camera::aspect() const {
  Vector2 s = screenSize();
  return s.y > 0 ? s.x / s.y : 1.0f;
}

Vector3 Camera::worldToScreenPoint(const Vector3& world) const {
  const Transform& t = transform();
  render::Mat4 vp = render::Mat4::perspective(fieldOfView, aspect(), nearClip, farClip) *
                    render::Mat4::view(t.position(), t.rotation());
  float c[4];
  vp.project(world, c);
  Vector2 s = screenSize();
  // A point in the camera's own plane has w = 0; the tiny divisor keeps the result finite, while
  // the returned z is still the unchanged c[3].
  float w = c[3] != 0 ? c[3] : 1e-6f;
  return {(c[0] / w * 0.5f + 0.5f) * s.x, (c[1] / w * 0.5f + 0.5f) * s.y, c[3]};
}

void sortInDrawOrder(std::vector<const Camera*>& cameras) {
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

const Camera* drawingCamera(Runtime& runtime) {
  std::vector<const Camera*> cameras;
  for (Component* c : runtime.liveComponents())
    if (auto* cam = dynamic_cast<Camera*>(c); cam && cam->activeAndEnabled()) cameras.push_back(cam);
  sortInDrawOrder(cameras);
  return cameras.empty() ? nullptr : cameras.back();
}

}  // namespace sky
