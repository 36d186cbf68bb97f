// Renderer: draws the scene's cameras, meshes, particles, texts, debug lines and the overlay each frame.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FrameSystem.h"
#include "platform/core/Service.h"
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/math/Vector2.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Overlay.h"
#include "platform/render/PlayArea.h"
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

/// A viewpoint that stands in for the scene's cameras (the editor's view of a scene).
struct ViewPose {
  Vector3 position;
  Quaternion rotation;
  float fieldOfView = 60, nearClip = 0.1f, farClip = 2000;
  Color background{0.3f, 0.32f, 0.36f, 1};
  /// Draw the screen overlay (the user interface) over this view too, in the play area.
  bool overlay = false;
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
  /// Size in pixels of the play area the game draws in and reads the pointer in: the drawable, or its
  /// centred portrait part on a wide one (the null backend reports the host's screen size).
  Vector2 drawableSize() const;
  /// Size in pixels of the whole drawable, the sides included; what readPixels() returns.
  Vector2 outputSize() const;
  /// Keeps the game in a centred area no wider than `aspect` (width / height) of a wider drawable: the
  /// overlay and the pointer stay in it, while the cameras draw the whole width with the area's height
  /// of view, centred on it; 0 (the default) uses the whole drawable.
  void setWidestAspect(float aspect);
  float widestAspect() const { return widestAspect_; }
  /// Where the game draws in the drawable now.
  PlayArea playArea() const;
  const RenderStats& stats() const { return stats_; }
  /// Frames per second the game asks for; -1: as fast as the display allows. The window host honours it.
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  /// Draws from `pose` instead of the scene's cameras (with the screen overlay only when it asks); nullptr: the
  /// scene's cameras.
  void setViewOverride(const ViewPose* pose) {
    hasOverride_ = pose != nullptr;
    if (pose) override_ = *pose;
  }
  /// Draws one frame now (the render hook calls it).
  void drawFrame();
  /// Whether the render hook draws each frame (default); off, only drawFrame() calls draw, so a test
  /// or a tool can play at headless speed and take pictures where it wants them.
  void setDrawsEveryFrame(bool on) { drawsEveryFrame_ = on; }
  /// The last frame's pixels; Error on the null backend, which has none.
  RenderImage readPixels() const;
  /// Writes the last frame as a PNG; Error naming the path when it cannot.
  void screenshot(const std::string& path) const;

  void render() override;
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
  float widestAspect_ = 0;
  bool drawsEveryFrame_ = true;
  bool hasOverride_ = false;
  ViewPose override_;
};

/// The frame rate the game asks for (see Renderer::setTargetFrameRate); no-ops without a renderer.
void setTargetFrameRate(int fps);
/// The drawable size in pixels of the running renderer, else the input's screen size.
Vector2 screenSize();

}  // namespace sky
