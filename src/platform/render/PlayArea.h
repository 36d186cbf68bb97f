// PlayArea: the portrait part of a wide drawable that the game is laid out and played in.
#pragma once
#include <algorithm>
#include <cmath>

#include "platform/math/Vector2.h"

namespace sky {

/// Where the game lays out its user interface and reads the pointer, in drawable pixels; the 3D scene
/// continues beside it (see sceneSpan).
struct PlayArea {
  float x = 0;   ///< left edge
  Vector2 size;  ///< whole pixels
  /// Whether there are sides beside it.
  bool narrowed(Vector2 drawable) const { return size.x < drawable.x; }
  /// The columns the 3D scene is drawn over: centred on this area (so what falls inside it is what a
  /// drawable of its own size would show) and reaching both sides of `drawable`; it may start left of 0.
  PlayArea sceneSpan(Vector2 drawable) const {
    const float margin = std::max(x, drawable.x - x - size.x);
    if (margin <= 0) return *this;
    return {x - margin, {size.x + 2 * margin, size.y}};
  }
};

/// The centred play area of `drawable` no wider than `widestAspect` (width / height): all of it when it is
/// narrower, or when `widestAspect` is 0 (no limit).
inline PlayArea playAreaOf(Vector2 drawable, float widestAspect) {
  PlayArea a{0, drawable};
  if (widestAspect <= 0 || drawable.y <= 0 || drawable.x <= drawable.y * widestAspect) return a;
  a.size.x = std::round(drawable.y * widestAspect);
  a.x = std::floor((drawable.x - a.size.x) * 0.5f);
  return a;
}

}  // namespace sky
