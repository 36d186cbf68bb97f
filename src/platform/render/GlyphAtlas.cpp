/*
 * Turns a font file's bytes into one square coverage bitmap plus a list of glyph boxes, and
 * answers lookups from that list. Baking packs the ranges into a trial atlas, doubles the side and
 * starts again when something does not fit, then converts each packed box to y-up units. The glyph
 * list runs parallel to the ranges, so a lookup finds its index by adding up the counts of the
 * ranges before it. An advance of 0 marks a glyph as absent, which baking writes and lookup reads.
 */
#include "platform/render/GlyphAtlas.h"

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

namespace sky {

namespace {

// Where the next glyph of a row layout goes.
struct RowCursor {
  // Shared by the ranges of one attempt, so a range continues on the row where the previous one
  // stopped; `bottom` is the lowest edge used so far, where the next row starts.
  int x = 0, y = 0, bottom = 0;
};

// Packs one range into `pc`: rows in code-point order, or the rectangle packer's tight layout.
bool packRange(stbtt_pack_context& pc, const std::vector<unsigned char>& font, int pixelSize,
               const GlyphAtlas::Range& range, stbtt_packedchar* packed, GlyphAtlas::Packing packing, int side,
               RowCursor& cursor) {
  if (packing.layout == GlyphAtlas::Layout::Tight)
    return stbtt_PackFontRange(&pc, font.data(), 0, static_cast<float>(pixelSize), static_cast<int>(range.first),
                               static_cast<int>(range.count), packed) != 0;
  stbtt_pack_range r{};
  r.font_size = static_cast<float>(pixelSize);
  r.first_unicode_codepoint_in_range = static_cast<int>(range.first);
  r.num_chars = static_cast<int>(range.count);
  r.chardata_for_range = packed;
  // The same array serves every atlas size tried, so boxes from a smaller attempt are cleared
  // first.
  for (uint32_t i = 0; i < range.count; ++i) packed[i] = stbtt_packedchar{};
  stbtt_fontinfo info;
  stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0));
  std::vector<stbrp_rect> rects(range.count);
  // The gathered sizes already include the padding, so advancing by rect.w keeps neighbours apart.
  const int n = stbtt_PackFontRangesGatherRects(&pc, &info, &r, 1, rects.data());
  // The usable area leaves the padding free at the right and bottom edges, as the packer does.
  const int width = side - packing.padding, height = side - packing.padding;
  int i = 0;
  for (; i < n; ++i) {
    stbrp_rect& rect = rects[static_cast<size_t>(i)];
    // With side 128 and padding 1 the width is 127: a 9 wide glyph at x = 120 would end at 129, so
    // it starts a new row.
    if (cursor.x + rect.w > width) {
      cursor.x = 0;
      cursor.y = cursor.bottom;
    }
    if (cursor.y + rect.h > height) break;
    rect.x = cursor.x;
    rect.y = cursor.y;
    rect.was_packed = 1;
    cursor.x += rect.w;
    if (cursor.y + rect.h > cursor.bottom) cursor.bottom = cursor.y + rect.h;
  }
  // Glyphs after the first that ran out of height are marked unplaced, which makes the render call
  // report failure and the caller try a larger side.
  for (; i < n; ++i) rects[static_cast<size_t>(i)].was_packed = 0;
  return stbtt_PackFontRangesRenderIntoRects(&pc, &info, &r, 1, rects.data()) != 0;
}

}  // namespace

bool GlyphAtlas::readable(const std::vector<unsigned char>& font) {
  stbtt_fontinfo probe;
  return !font.empty() && stbtt_GetNumberOfFonts(font.data()) >= 1 &&
         stbtt_InitFont(&probe, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0));
}

std::unique_ptr<GlyphAtlas> GlyphAtlas::bake(const std::vector<unsigned char>& font, int pixelSize,
                                             const std::vector<Range>& ranges, Packing packing) {
  // Checked first, so the font setup below can go without testing its result.
  if (!readable(font)) return nullptr;
  stbtt_fontinfo info;
  stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0));
  auto a = std::unique_ptr<GlyphAtlas>(new GlyphAtlas());
  a->rasterSize_ = pixelSize;
  a->ranges_ = ranges;
  std::vector<std::vector<stbtt_packedchar>> packed;
  for (const Range& r : ranges) packed.emplace_back(r.count);
  // Grow the atlas until every range fits.
  std::vector<unsigned char> alpha;
  int side = packing.firstSide;
  for (;; side *= 2) {
    alpha.assign(static_cast<size_t>(side) * side, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, alpha.data(), side, side, 0, packing.padding, nullptr)) return nullptr;
    stbtt_PackSetOversampling(&pc, 1, 1);
    bool fits = true;
    RowCursor cursor;
    // packRange stands before `&& fits` so that later ranges are still packed after one has
    // failed; at the largest side, whatever fits is kept.
    for (size_t i = 0; i < ranges.size(); ++i)
      fits = packRange(pc, font, pixelSize, ranges[i], packed[i].data(), packing, side, cursor) && fits;
    stbtt_PackEnd(&pc);
    if (fits || side >= packing.largestSide) break;
  }
  a->width_ = side;
  a->height_ = side;
  alpha.resize(static_cast<size_t>(side) * side);
  a->alpha_ = std::make_shared<const std::vector<uint8_t>>(std::move(alpha));

  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  // The scale maps ascent minus descent to pixelSize: with 1600 and -400 font units at 20 pixels
  // it is 0.01, giving an ascent of 16 and a descent of -4.
  const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
  a->ascent_ = ascent * scale;
  a->descent_ = descent * scale;
  a->lineGap_ = gap * scale;
  for (size_t r = 0; r < ranges.size(); ++r)
    for (uint32_t i = 0; i < ranges[r].count; ++i) {
      float x = 0, y = 0;
      stbtt_aligned_quad q;
      // The pen starts at 0, 0 for each glyph, so the quad comes out relative to the pen; the
      // advanced x is not used.
      stbtt_GetPackedQuad(packed[r].data(), side, side, static_cast<int>(i), &x, &y, &q, 0);
      Glyph g;
      // stb works y down from the baseline and the atlas top; ours is y up and uv from the bottom.
      g.min = {q.x0, -q.y1};
      g.max = {q.x1, -q.y0};
      g.uvMin = {q.s0, 1.0f - q.t1};
      g.uvMax = {q.s1, 1.0f - q.t0};
      g.advance = packed[r][i].xadvance;
      if (stbtt_FindGlyphIndex(&info, static_cast<int>(ranges[r].first + i)) == 0) g.advance = 0;  // not in the font
      a->glyphs_.push_back(g);
    }
  return a;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(uint32_t cp) const {
  size_t at = 0;
  for (const Range& r : ranges_) {
    // Subtracting first avoids overflow in first + count. With ranges of 95 from 32 and 96 from
    // 160, code point 161 has at = 95 and lands on index 96.
    if (cp >= r.first && cp - r.first < r.count) {
      const Glyph& g = glyphs_[at + (cp - r.first)];
      // A space draws nothing but is still a valid answer, so it never turns into '?'.
      if (g.advance > 0 || cp == ' ') return g;
      break;
    }
    at += r.count;
  }
  // The fallback recurses once at most: when '?' itself is absent, the first glyph ends the
  // search.
  return cp == '?' ? glyphs_.front() : glyph('?');
}

float GlyphAtlas::measure(const std::vector<uint32_t>& line) const {
  float w = 0;
  for (uint32_t cp : line) w += glyph(cp).advance;
  return w;
}

}  // namespace sky
