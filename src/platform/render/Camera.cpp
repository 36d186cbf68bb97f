#include "platform/render/Camera.h"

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
  float w = c[3] != 0 ? c[3] : 1e-6f;
  return {(c[0] / w * 0.5f + 0.5f) * s.x, (c[1] / w * 0.5f + 0.5f) * s.y, c[3]};
}

}  // namespace sky
