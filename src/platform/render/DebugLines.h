// Debug lines: coloured line segments drawn in the scene (and kept for the authoring view).
#pragma once
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

namespace sky {

/// One segment with its colour and how long it stays.
struct DebugLine {
  Vector3 from, to;
  Color color;
  float remaining = 0;  ///< seconds left; 0: this frame only
};

/// The lines of the running host; the renderer draws them after the scene.
class DebugLines {
 public:
  void add(const Vector3& from, const Vector3& to, Color color, float duration = 0.0f);
  const std::vector<DebugLine>& lines() const { return lines_; }
  /// Drops the lines whose time is up (the renderer calls it at the end of each frame).
  void endFrame(float delta);
  void clear() { lines_.clear(); }

 private:
  std::vector<DebugLine> lines_;
};

/// Adds a line to the running renderer's debug lines; does nothing without a renderer.
void drawDebugLine(const Vector3& from, const Vector3& to, Color color = Color::white(), float duration = 0.0f);

}  // namespace sky
