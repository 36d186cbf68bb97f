// PlayArea: the portrait part of a wide drawable that the game is drawn and played in.
#pragma once
#include <cmath>

#include "platform/math/Vector2.h"

namespace sky {

/// Widest width-to-height ratio the portrait game is laid out for; a wider drawable keeps this much, centred.
inline constexpr float kWidestPlayAspect = 9.0f / 16.0f;

/// Where the game draws and reads the pointer, in drawable pixels; the rest shows the level's background.
struct PlayArea {
  float x = 0;   ///< left edge
  Vector2 size;  ///< whole pixels
  /// Whether there are side bands.
  bool narrowed(Vector2 drawable) const { return size.x < drawable.x; }
};

/// The centred portrait play area of `drawable`: all of it unless it is wider than kWidestPlayAspect.
inline PlayArea playAreaOf(Vector2 drawable) {
  PlayArea a{0, drawable};
  if (drawable.y <= 0 || drawable.x <= drawable.y * kWidestPlayAspect) return a;
  a.size.x = std::round(drawable.y * kWidestPlayAspect);
  a.x = std::floor((drawable.x - a.size.x) * 0.5f);
  return a;
}

}  // namespace sky
