// Overlay: flat textured quads drawn over the 3D scene, in canvas pixels; the user interface fills it each frame.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector2.h"

namespace sky {

/// A texture the overlay can draw; 0 means none (the quad's colour alone).
using OverlayTextureId = uint32_t;

/// An axis-aligned rectangle in canvas pixels, origin bottom-left, y up.
struct OverlayRect {
  Vector2 min;
  Vector2 max;
  bool contains(Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// One quad: four corners counter-clockwise from bottom-left, with their texture coordinates.
struct OverlayQuad {
  Vector2 corners[4];                         ///< canvas pixels: bottom-left, bottom-right, top-right, top-left
  Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  ///< (0, 0) is the texture's bottom-left
  Color color = Color::white();               ///< multiplies the texture
  OverlayTextureId texture = 0;
  bool clipped = false;                       ///< draw only inside clipRect
  OverlayRect clipRect;

  /// An axis-aligned quad covering rect with uv range uvMin..uvMax.
  static OverlayQuad rect(const OverlayRect& r, Color c = Color::white(), OverlayTextureId tex = 0,
                          Vector2 uvMin = {0, 0}, Vector2 uvMax = {1, 1}) {
    OverlayQuad q;
    q.corners[0] = r.min;
    q.corners[1] = {r.max.x, r.min.y};
    q.corners[2] = r.max;
    q.corners[3] = {r.min.x, r.max.y};
    q.uvs[0] = uvMin;
    q.uvs[1] = {uvMax.x, uvMin.y};
    q.uvs[2] = uvMax;
    q.uvs[3] = {uvMin.x, uvMax.y};
    q.color = c;
    q.texture = tex;
    return q;
  }
};

/// The 2D layer over the scene. Quads are drawn after the 3D scene, in submission order, then cleared.
/// Reach it through the renderer (`Renderer::current().overlay()`); it exists on every host with a
/// renderer, with or without a GPU (the null renderer keeps the quads and textures and draws nothing).
class Overlay {
 public:
  Overlay();
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // Sizes.
  /// Size of the drawable surface in pixels (what the GL viewport covers).
  Vector2 drawableSize() const { return drawable_; }
  /// Units of submitted coordinates: the canvas is stretched over the drawable. Default: the drawable size.
  void setCanvasSize(Vector2 size) { canvas_ = size; }
  /// The canvas size in use (the drawable size unless set).
  Vector2 canvasSize() const { return canvas_.x > 0 && canvas_.y > 0 ? canvas_ : drawable_; }

  // Textures, from RGBA pixels (8 bits a channel, rows from the top of the image down).
  /// A new texture; `smooth` picks linear filtering, else nearest.
  OverlayTextureId createTexture(int width, int height, const uint8_t* rgba, bool smooth = true);
  /// Replaces a texture's pixels (its size may change); ArgumentError for an unknown id.
  void updateTexture(OverlayTextureId id, int width, int height, const uint8_t* rgba);
  /// A texture drawn from pixels someone else keeps (`channels` 4: RGBA; 1: coverage of white), with
  /// no copy: `owner` keeps them alive, and once it has let go the texture has nothing new to upload.
  OverlayTextureId createTextureView(int width, int height, std::weak_ptr<const void> owner, const uint8_t* pixels,
                                     int channels, bool smooth = true);
  void updateTextureView(OverlayTextureId id, int width, int height, std::weak_ptr<const void> owner,
                         const uint8_t* pixels, int channels);
  void destroyTexture(OverlayTextureId id);
  /// Width and height of a texture; ArgumentError for an unknown id.
  Vector2 textureSize(OverlayTextureId id) const;

  // Drawing, each frame.
  /// Queues a quad for this frame.
  void submit(const OverlayQuad& quad) { quads_.push_back(quad); }
  /// Queues an axis-aligned quad.
  void submitRect(const OverlayRect& r, Color c, OverlayTextureId tex = 0, Vector2 uvMin = {0, 0},
                  Vector2 uvMax = {1, 1}) {
    quads_.push_back(OverlayQuad::rect(r, c, tex, uvMin, uvMax));
  }
  /// Called at the start of every overlay draw, before the queued quads are taken; painters submit
  /// there in the order they were added (the user interface paints its canvases this way).
  int addPainter(std::function<void(Overlay&)> paint);
  void removePainter(int id);
  /// Quads queued for the frame being drawn.
  const std::vector<OverlayQuad>& quads() const { return quads_; }

  // Used by the renderer.
  struct TextureData {
    int width = 0, height = 0;
    bool smooth = true;
    uint64_t version = 0;  ///< grows with every update, so a backend knows when to upload again
    int channels = 4;      ///< 4: RGBA; 1: coverage, drawn as white with that alpha
    std::shared_ptr<const std::vector<uint8_t>> copy;  ///< pixels given by address, until uploaded
    std::weak_ptr<const void> owner;                   ///< or pixels kept by their owner
    const uint8_t* view = nullptr;
  };
  /// A texture's record, or nullptr.
  const TextureData* texture(OverlayTextureId id) const;
  /// The pixels of a texture, held for as long as the result lives; nullptr when none are left.
  std::shared_ptr<const uint8_t> pixels(OverlayTextureId id) const;
  /// The backend has the pixels of this version on the GPU: a copy made for it is let go (nothing
  /// reads texture pixels back; screenshots read the framebuffer).
  void uploaded(OverlayTextureId id, uint64_t version) const;
  /// Every live texture id, for backends that keep their own copies.
  std::vector<OverlayTextureId> textureIds() const;
  void setDrawableSize(Vector2 s) { drawable_ = s; }
  /// Runs the painters (the start of the overlay's part of the frame).
  void paint();
  /// Drops the queued quads (after drawing, or when nothing draws).
  void clear() { quads_.clear(); }

 private:
  struct Textures;
  std::unique_ptr<Textures> textures_;
  std::vector<OverlayQuad> quads_;
  std::vector<std::pair<int, std::function<void(Overlay&)>>> painters_;
  int nextPainter_ = 1;
  Vector2 drawable_{540, 960};
  Vector2 canvas_{0, 0};
};

}  // namespace sky
