// Fonts: TrueType files rasterised into glyph atlases, and the layout of a string in a rectangle.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Vector2.h"

namespace sky {

/// One font rasterised at one pixel size: the atlas pixels and the metrics of its glyphs.
class FontAtlas {
 public:
  ~FontAtlas();
  int rasterSize() const { return rasterSize_; }
  int width() const { return width_; }
  int height() const { return height_; }
  /// White RGBA pixels with the glyph coverage in alpha, rows from the top down.
  const std::vector<uint8_t>& rgba() const { return rgba_; }
  /// Font metrics in raster pixels.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  ///< negative
  float lineGap() const { return lineGap_; }

  /// A glyph's box relative to the pen on the baseline (y up) and its uv box, in raster pixels.
  struct Glyph {
    Vector2 min, max, uvMin, uvMax;
    float advance = 0;
  };
  /// The glyph of a code point ('?' when the atlas lacks it).
  const Glyph& glyph(uint32_t codepoint) const;

 private:
  friend class FontLibrary;
  FontAtlas() = default;
  int rasterSize_ = 0, width_ = 0, height_ = 0;
  std::vector<uint8_t> rgba_;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  uint32_t first_ = 32;
  std::vector<Glyph> glyphs_;
};

/// The fonts of the process, loaded once and rasterised once per size.
class FontLibrary {
 public:
  static FontLibrary& shared();
  /// The atlas of `font` at `pixelSize` (clamped to 6..160), or nullptr when the font file is not
  /// found or cannot be read (logged once per font).
  const FontAtlas* atlas(const std::string& font, int pixelSize);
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
std::vector<GlyphPlacement> layoutText(const FontAtlas& atlas, const std::string& text, float size, Vector2 box,
                                       int align, bool wrap, float lineSpacing);

}  // namespace sky
