#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/UiSystem.h"

namespace sky {

Text::Text() {
  color = Color::bytes(50, 50, 50);
  // Labels let taps through to what lies under them unless asked otherwise.
  takesPointer = false;
}

namespace {

// How far laid-out glyphs reach past a box of `size` (0 when they fit): the larger of the two overshoots
// as a fraction of the box.
float overshoot(const std::vector<GlyphPlacement>& glyphs, Vector2 size) {
  // Starting from 0 means glyphs inside the box add nothing, and the result is then 1.
  float lo = 0, hi = 0, bottom = 0, top = 0;
  for (const GlyphPlacement& g : glyphs) {
    lo = std::min(lo, g.min.x);
    hi = std::max(hi, g.max.x - size.x);
    bottom = std::min(bottom, g.min.y);
    top = std::max(top, g.max.y - size.y);
  }
  // Overshoot on both sides adds up: glyphs from -10 to 120 in a box 100 wide span 130, giving
  // 1.3. An axis of zero size counts as fitting, which also avoids dividing by it.
  const float spanX = size.x + hi - lo, spanY = size.y + top - bottom;
  return std::max(size.x > 0 ? spanX / size.x : 1.0f, size.y > 0 ? spanY / size.y : 1.0f);
}

}  // namespace

void Text::paint(UiPainter& p) {
  if (text.empty()) return;
  BoxExtent e = boxExtent(transform());
  auto atlasFor = [&](float size) {
    return FontLibrary::shared().atlas(font, static_cast<int>(std::lround(size * p.pixelScale())));
  };
  const GlyphAtlas* atlas = atlasFor(fontSize);
  if (!atlas) return;
  Cache& c = cache_;
  if (c.text != text || c.font != font || c.size != fontSize || c.spacing != lineSpacing || c.width != e.size.x ||
      c.height != e.size.y || c.raster != atlas->rasterSize() || c.align != alignment || c.wrap != wrap ||
      c.shrink != shrinkToFit) {
    c.text = text;
    c.font = font;
    c.size = fontSize;
    c.spacing = lineSpacing;
    c.width = e.size.x;
    c.height = e.size.y;
    c.raster = atlas->rasterSize();
    c.align = alignment;
    c.wrap = wrap;
    c.shrink = shrinkToFit;
    c.shown = fontSize;
    c.glyphs = layoutText(*atlas, text, fontSize, e.size, static_cast<int>(alignment), wrap, lineSpacing);
    // Smaller until it fits: wrapping changes with the size, so each try lays out again.
    for (int tries = 0; shrinkToFit && tries < 8; ++tries) {
      const float over = overshoot(c.glyphs, e.size);
      if (over <= 1.001f || c.shown <= fontSize * 0.25f) break;
      c.shown = std::max(fontSize * 0.25f, c.shown / over * 0.98f);
      const GlyphAtlas* smaller = atlasFor(c.shown);
      if (!smaller && FontLibrary::shared().deferred()) {
        c.text.clear();  // its size is not settled: fitted again once the atlas is there
        return;
      }
      if (!smaller) break;
      c.glyphs = layoutText(*smaller, text, c.shown, e.size, static_cast<int>(alignment), wrap, lineSpacing);
    }
  }
  if (c.shown != fontSize) {
    if (const GlyphAtlas* smaller = atlasFor(c.shown)) atlas = smaller;
    else if (FontLibrary::shared().deferred()) return;  // laid out for the smaller atlas: drawn with it
  }
  OverlayTextureId tex = p.fontTexture(*atlas);
  Color col = drawColor();
  Vector2 lo = e.localMin();
  const Transform& t = transform();
  auto at = [&](float x, float y) {
    Vector3 w = t.transformPoint({lo.x + x, lo.y + y, 0});
    return p.toCanvas({w.x, w.y});
  };
  auto glyphs = [&](Vector2 offset, Color colour) {
    for (const GlyphPlacement& g : c.glyphs) {
      OverlayQuad q;
      q.corners[0] = at(g.min.x + offset.x, g.min.y + offset.y);
      q.corners[1] = at(g.max.x + offset.x, g.min.y + offset.y);
      q.corners[2] = at(g.max.x + offset.x, g.max.y + offset.y);
      q.corners[3] = at(g.min.x + offset.x, g.max.y + offset.y);
      q.uvs[0] = g.uvMin;
      q.uvs[1] = {g.uvMax.x, g.uvMin.y};
      q.uvs[2] = g.uvMax;
      q.uvs[3] = {g.uvMin.x, g.uvMax.y};
      q.color = colour;
      q.texture = tex;
      p.overlay().submit(q);
    }
  };
  if (outlineWidth > 0 && outlineColor.a > 0) {
    // Eight copies around the glyphs make an outline that shows on any background.
    Color oc = outlineColor;
    oc.a *= col.a;
    const float w = outlineWidth * std::min(1.0f, c.shown / std::max(fontSize, 1e-3f));
    for (int k = 0; k < 8; ++k) {
      const float a = static_cast<float>(k) * 0.7853982f;
      glyphs({std::cos(a) * w, std::sin(a) * w}, oc);
    }
  }
  glyphs({0, 0}, col);
}

}  // namespace sky
