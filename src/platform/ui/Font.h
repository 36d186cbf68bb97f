// Fonts: the canvas texts' TrueType files and their glyph atlases, and the layout of a string in a rectangle.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"
#include "platform/render/GlyphAtlas.h"

namespace sky {

/// The fonts of the process, loaded once and rasterised once per size.
class FontLibrary {
 public:
  static FontLibrary& shared();
  /// The atlas of `font` at `pixelSize` (clamped to 6..160), or nullptr when the font file is not
  /// found or cannot be read (logged once per font).
  /// The pointer holds until the atlas has gone unasked for two calls of `nextFrame`.
  const GlyphAtlas* atlas(const std::string& font, int pixelSize);
  /// Marks the start of a painted frame: beyond `KeptUnused` atlases, those not asked for in the
  /// frame before are let go (a text drawn at a passing size, a screen left behind).
  void nextFrame();
  static constexpr size_t KeptUnused = 8;
  /// At most `count` new atlases a painted frame (0: no limit, the default). Past it `atlas` answers
  /// nullptr and `deferred()` is true until the next frame: the text waits a frame or two rather than
  /// one frame rasterising every size a new screen uses (a slow phone's page stalls on that frame).
  void setBakesPerFrame(int count);
  bool deferred() const;
  /// The path of "<name>.ttf" in the system's font folders, or empty.
  static std::string findFontFile(const std::string& name);

 private:
  struct Impl;
  FontLibrary();
  ~FontLibrary();
  std::unique_ptr<Impl> impl_;
};

/// One laid-out glyph: its box relative to the rectangle's lower-left corner, in canvas pixels.
struct GlyphPlacement {
  Vector2 min, max, uvMin, uvMax;
};

/// Lays out UTF-8 `text` in a rectangle of `box` canvas pixels. `align` is 0..8 (upper-left to
/// lower-right, row by row); `size` is the font size in canvas pixels.
std::vector<GlyphPlacement> layoutText(const GlyphAtlas& atlas, const std::string& text, float size, Vector2 box,
                                       int align, bool wrap, float lineSpacing);

}  // namespace sky
