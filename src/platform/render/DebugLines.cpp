/*
 * Keeps timed line segments until their time runs out at a frame's end.
 */
#include "platform/render/DebugLines.h"

#include <algorithm>

#include "platform/render/Renderer.h"

namespace sky {

void DebugLines::add(const Vector3& from, const Vector3& to, Color color, float duration) {
  lines_.push_back({from, to, color, duration > 0 ? duration : 0});
}

void DebugLines::endFrame(float delta) {
  std::erase_if(lines_, [delta](DebugLine& l) {
    // With delta 0.02, a duration of 0.05 lasts three calls; a duration of 0 goes at the first.
    l.remaining -= delta;
    return l.remaining <= 0;
  });
}

void drawDebugLine(const Vector3& from, const Vector3& to, Color color, float duration) {
  if (Renderer* r = Renderer::find()) r->debugLines().add(from, to, color, duration);
}

}  // namespace sky
