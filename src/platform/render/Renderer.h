// Renderer: draws the scene's cameras, meshes, particles, texts, debug lines and the overlay each frame.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FrameSystem.h"
#include "platform/core/Service.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Overlay.h"
#include "platform/render/RenderSettings.h"

namespace sky {

class InputState;
class RenderSurface;
class Runtime;
class RenderBackend;

/// Which device draws: nothing at all (headless hosts), or OpenGL on a RenderSurface.
enum class RenderBackendKind { Null, Gl };

/// What the last frame cost.
struct RenderStats {
  int drawCalls = 0;
  int meshesDrawn = 0;
  int camerasDrawn = 0;
  int particlesDrawn = 0;
};

/// An RGBA image read back from the renderer; row 0 is the bottom of the image.
struct RenderImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  /// The pixel at (x, y), origin bottom-left.
  Color pixel(int x, int y) const;
};

/// A frame system: at the host's render phase it draws every active camera in depth order, then the overlay.
class Renderer : public FrameSystem, public Service<Renderer> {
 public:
  /// A renderer of `runtime`'s cameras. Gl needs `surface` (kept alive as long as the renderer, and
  /// whose size becomes the input's screen size); Null takes none and reports the input's screen size.
  Renderer(Runtime& runtime, InputState& input, RenderBackendKind kind, RenderSurface* surface = nullptr);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  RenderBackendKind backendKind() const { return kind_; }
  RenderSettings& settings() { return settings_; }
  Overlay& overlay() { return overlay_; }
  DebugLines& debugLines() { return debugLines_; }
  /// Drawable size in pixels (the null backend reports the input's screen size).
  Vector2 drawableSize() const;
  const RenderStats& stats() const { return stats_; }
  /// Frames per second the game asks for; -1: as fast as the display allows. The window host honours it.
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  /// Draws one frame now (the render hook calls it).
  void drawFrame();
  /// The last frame's pixels; Error on the null backend, which has none.
  RenderImage readPixels() const;
  /// Writes the last frame as a PNG; Error naming the path when it cannot.
  void screenshot(const std::string& path) const;

  void render() override { drawFrame(); }
  void endOfFrame() override;

 private:
  Runtime& runtime_;
  InputState& input_;
  RenderBackendKind kind_;
  RenderSurface* surface_;
  std::unique_ptr<RenderBackend> backend_;
  RenderSettings settings_;
  Overlay overlay_;
  DebugLines debugLines_;
  RenderStats stats_;
  int targetFrameRate_ = -1;
};

/// The frame rate the game asks for (see Renderer::setTargetFrameRate); no-ops without a renderer.
void setTargetFrameRate(int fps);
/// The drawable size in pixels of the running renderer, else the input's screen size.
Vector2 screenSize();

}  // namespace sky
