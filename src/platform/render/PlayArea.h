// PlayArea: the portrait part of a wide drawable that the game is drawn and played in.
#pragma once
#include <cmath>

#include "platform/math/Vector2.h"

namespace sky {

/// Where the game draws and reads the pointer, in drawable pixels; the rest shows the level's background.
struct PlayArea {
  float x = 0;   ///< left edge
  Vector2 size;  ///< whole pixels
  /// Whether there are side bands.
  bool narrowed(Vector2 drawable) const { return size.x < drawable.x; }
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
