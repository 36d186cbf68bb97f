// RenderSurface: the GL context and drawable a GL renderer draws to (a window, or an offscreen buffer).
#pragma once
#include <memory>

#include "platform/math/Vector2.h"

namespace sky {

/// A drawable with a GL 3.3 core context. The window host and the offscreen surface provide one.
class RenderSurface {
 public:
  virtual ~RenderSurface() = default;
  virtual void makeCurrent() = 0;
  /// Size in pixels (not window units on high-DPI screens).
  virtual Vector2 drawableSize() const = 0;
  /// Shows the finished frame (swaps buffers).
  virtual void present() = 0;
  /// Whether anyone sees it; a hidden surface skips the copy to the screen.
  virtual bool visible() const = 0;
};

/// A hidden surface of the given size with its own GL context; Error when no GL 3.3 core context
/// can be had. Tests, benchmarks and screenshots use it (SDL_VIDEODRIVER=offscreen needs no display).
std::unique_ptr<RenderSurface> createOffscreenSurface(int width, int height);

}  // namespace sky
