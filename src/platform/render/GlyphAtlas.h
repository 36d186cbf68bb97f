// GlyphAtlas: the glyphs of one font at one pixel size, rasterised and packed into one texture.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/Vector2.h"

namespace sky {

/// The glyphs of ranges of code points of one TrueType font at one pixel size, packed into one
/// atlas. The canvas texts and the world texts both draw from atlases of this kind.
class GlyphAtlas {
 public:
  /// Code points `first` to `first + count - 1`.
  struct Range {
    uint32_t first = 0, count = 0;
  };
  /// How glyphs are laid out in the atlas: in code-point order along rows, each row as high as its
  /// tallest glyph; or tallest first into the lowest free spot, which leaves less unused.
  enum class Layout { Rows, Tight };
  /// How an atlas is packed: the layout, the pixels left around each glyph, and the square side to
  /// start from, doubled until every glyph fits or `largestSide` is reached.
  struct Packing {
    Layout layout = Layout::Rows;
    int padding = 1;
    int firstSide = 128;
    int largestSide = 4096;
  };

  /// Rasterises `ranges` of the font file's bytes `font` at `pixelSize`; nullptr when the bytes are
  /// not a font.
  static std::unique_ptr<GlyphAtlas> bake(const std::vector<unsigned char>& font, int pixelSize,
                                          const std::vector<Range>& ranges, Packing packing);
  /// Whether `font` holds a TrueType font this atlas can be baked from.
  static bool readable(const std::vector<unsigned char>& font);

  int rasterSize() const { return rasterSize_; }
  int width() const { return width_; }
  int height() const { return height_; }
  /// The glyph coverage, one byte a pixel, rows from the top down (drawn as white with this alpha).
  const std::vector<uint8_t>& alpha() const { return *alpha_; }
  /// The same bytes, for a holder that must notice when the atlas has gone.
  std::weak_ptr<const std::vector<uint8_t>> alphaOwner() const { return alpha_; }
  /// Font metrics in raster pixels.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }  ///< negative
  float lineGap() const { return lineGap_; }

  /// A glyph's box relative to the pen on the baseline (y up) and its uv box (v up from the atlas's
  /// bottom row), in raster pixels and atlas fractions.
  struct Glyph {
    Vector2 min, max, uvMin, uvMax;
    float advance = 0;
  };
  /// The glyph of a code point; '?' when the atlas or its font lacks it.
  const Glyph& glyph(uint32_t codePoint) const;
  /// The advance of a line of code points, in raster pixels.
  float measure(const std::vector<uint32_t>& line) const;

 private:
  GlyphAtlas() = default;
  int rasterSize_ = 0, width_ = 0, height_ = 0;
  std::shared_ptr<const std::vector<uint8_t>> alpha_ = std::make_shared<const std::vector<uint8_t>>();
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::vector<Range> ranges_;
  std::vector<Glyph> glyphs_;  ///< the ranges' glyphs, one after the other
};

}  // namespace sky
