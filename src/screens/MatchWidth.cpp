/*
 * Holds a perspective camera's horizontal view steady by recomputing its vertical field of view
 * from the screen size each frame. The camera is looked up once in onFirstFrame, which must come
 * before the first onFrame that uses it.
 */
#include "screens/MatchWidth.h"

#include <cmath>

#include "platform/content/TypeRegistry.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace skytoss {

using namespace sky;

float MatchWidth::verticalFieldOfView(float horizontalFoV, float width, float height) {
  // Half the view's width at distance 1. For 60 degrees on 1920 x 1080 it is about 0.577; times
  // 1080/1920 that is 0.325, giving a vertical angle of about 36 degrees.
  const float halfWidth = std::tan(horizontalFoV * 0.5f * Mathf::Deg2Rad);
  return 2.0f * std::atan(halfWidth * height / width) * Mathf::Rad2Deg;
}

void MatchWidth::onFirstFrame() { _camera = component<Camera>(); }

void MatchWidth::onFrame() {
  if (!is3DCamera) return;
  const Vector2 screen = screenSize();
  // A minimised window reports no pixels; the last field of view stays until it has some again.
  if (!(screen.x > 0 && screen.y > 0)) return;
  _camera->fieldOfView = verticalFieldOfView(horizontalFoV, screen.x, screen.y);
}

void MatchWidth::registerType(TypeRegistry& r) {
  r.component<MatchWidth>()
      .field("sceneWidth", &MatchWidth::sceneWidth)
      .hint("Width meant for flat (orthographic) cameras; not applied.")
      .field("horizontalFoV", &MatchWidth::horizontalFoV)
      .hint("The horizontal field of view to keep on any screen shape, in degrees.")
      .field("is3DCamera", &MatchWidth::is3DCamera)
      .hint("Only a camera marked as perspective is changed.");
}

}  // namespace skytoss
