// The glyph atlas world texts are drawn with (DejaVu Sans through stb_truetype); internal to the renderer.
#pragma once
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sky::render {

/// A glyph's quad relative to the pen on the baseline (y up, in atlas pixels) and its atlas coordinates.
struct Glyph {
  float x0, y0, x1, y1;
  float s0, t0, s1, t1;  ///< t grows downwards through the atlas rows
  float advance;
};

/// Latin glyphs baked once into a single-channel atlas, kept as RGBA (white, alpha = coverage).
class FontAtlas {
 public:
  /// The shared atlas; ContentError when the font file is missing.
  static const FontAtlas& standard();
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  float pixelHeight = 0, ascent = 0, descent = 0, lineGap = 0;
  /// The glyph for a code point, falling back to '?'.
  const Glyph& glyph(uint32_t codePoint) const;
  /// Width of one line in atlas pixels.
  float measure(const std::vector<uint32_t>& line) const;

 private:
  std::unordered_map<uint32_t, Glyph> glyphs_;
};

/// Code points of UTF-8 text; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(std::string_view text);

}  // namespace sky::render
