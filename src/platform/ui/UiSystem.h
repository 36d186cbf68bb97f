// UiSystem: the user interface's service: canvases, layout fitting, the event system and drawing.
#pragma once
#include <memory>
#include <vector>

#include "platform/core/FrameSystem.h"
#include "platform/core/Ref.h"
#include "platform/core/Service.h"
#include "platform/input/Input.h"
#include "platform/render/Overlay.h"

namespace sky {

class Runtime;
class Canvas;
class Component;
class Button;
class Slider;
class Texture;
class GlyphAtlas;

/// Draws graphics into the overlay for one frame, with the textures they need.
class UiPainter {
 public:
  UiPainter(Overlay& overlay, class UiSystem& ui, Vector2 origin, float pixelScale)
      : overlay_(overlay), ui_(ui), origin_(origin), pixelScale_(pixelScale) {}
  Overlay& overlay() { return overlay_; }
  /// Drawable pixels per canvas pixel (fonts rasterise at this resolution).
  float pixelScale() const { return pixelScale_; }
  /// World point to overlay canvas point.
  Vector2 toCanvas(Vector2 world) const { return world - origin_; }
  OverlayTextureId texture(const std::shared_ptr<Texture>& t);
  OverlayTextureId fontTexture(const GlyphAtlas& atlas);

 private:
  Overlay& overlay_;
  UiSystem& ui_;
  Vector2 origin_;
  float pixelScale_;
};

/// The event system and painter of every enabled canvas. One per host.
/// It answers whether the pointer or a finger is over a widget that takes pointer input, clicks the
/// topmost interactable button under a press that is released over the same button, and paints the
/// canvases through the overlay when drawing is on. With no renderer it still lays out and answers.
class UiSystem : public FrameSystem, public InputSource, public Service<UiSystem> {
 public:
  /// Answers `input`'s over-widget query and reads each frame's input after its sources; `draw` paints
  /// through the overlay of `runtime`'s renderer when it has one.
  UiSystem(Runtime& runtime, InputState& input, bool draw);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  /// Size of the screen in drawable pixels (the overlay's when drawing, else the input's).
  Vector2 screenSize() const;
  /// The canvas size now: 1080 wide, height by the screen's aspect.
  Vector2 canvasSize() const;
  /// Screen (drawable) pixels to canvas pixels.
  Vector2 screenToCanvas(Vector2 screen) const;
  /// Whether the pointer (fingerId -1) or the finger with that id is over a widget taking pointer input.
  bool overWidget(int fingerId = -1) const;
  /// The topmost active widget (a Graphic taking pointer input, a Button or a Slider) under a canvas
  /// point, or nullptr.
  Component* widgetAt(Vector2 canvasPoint) const;
  /// Fits every canvas to the current screen size.
  void fitCanvases();

  /// Paints every enabled canvas into the overlay (the overlay calls it as a painter).
  void paint(Overlay& overlay);
  /// Whether this system draws.
  bool drawing() const { return draw_; }

  // Used by Canvas.
  void addCanvas(Canvas* c);
  void removeCanvas(Canvas* c);

  /// Starts painting into the renderer's overlay once one exists (drawing hosts only).
  void attachPainter();

  // Frame parts.
  void pump(InputState& state) override;
  void render() override;

 private:
  friend class UiPainter;
  std::vector<Canvas*> sortedCanvases() const;
  struct Textures;
  Overlay* installedOverlay() const;

  Runtime& runtime_;
  InputState& input_;
  bool draw_;
  Overlay* overlay_ = nullptr;
  int painter_ = 0;
  std::vector<std::pair<Ref<Canvas>, long>> canvases_;
  long nextCanvasOrder_ = 0;
  Ref<Button> pressedButton_;
  Ref<Slider> draggedSlider_;
  std::unique_ptr<Textures> textures_;
};

}  // namespace sky
