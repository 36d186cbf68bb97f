#include "platform/ui/Text.h"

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

void Text::paint(UiPainter& p) {
  if (text.empty()) return;
  BoxExtent e = boxExtent(transform());
  int raster = static_cast<int>(std::lround(fontSize * p.pixelScale()));
  const FontAtlas* atlas = FontLibrary::shared().atlas(font, raster);
  if (!atlas) return;
  Cache& c = cache_;
  if (c.text != text || c.font != font || c.size != fontSize || c.spacing != lineSpacing || c.width != e.size.x ||
      c.height != e.size.y || c.raster != atlas->rasterSize() || c.align != alignment || c.wrap != wrap) {
    c.text = text;
    c.font = font;
    c.size = fontSize;
    c.spacing = lineSpacing;
    c.width = e.size.x;
    c.height = e.size.y;
    c.raster = atlas->rasterSize();
    c.align = alignment;
    c.wrap = wrap;
    c.glyphs = layoutText(*atlas, text, fontSize, e.size, static_cast<int>(alignment), wrap, lineSpacing);
  }
  OverlayTextureId tex = p.fontTexture(*atlas);
  Color col = drawColor();
  Vector2 lo = e.localMin();
  const Transform& t = transform();
  auto at = [&](float x, float y) {
    Vector3 w = t.transformPoint({lo.x + x, lo.y + y, 0});
    return p.toCanvas({w.x, w.y});
  };
  for (const GlyphPlacement& g : c.glyphs) {
    OverlayQuad q;
    q.corners[0] = at(g.min.x, g.min.y);
    q.corners[1] = at(g.max.x, g.min.y);
    q.corners[2] = at(g.max.x, g.max.y);
    q.corners[3] = at(g.min.x, g.max.y);
    q.uvs[0] = g.uvMin;
    q.uvs[1] = {g.uvMax.x, g.uvMin.y};
    q.uvs[2] = g.uvMax;
    q.uvs[3] = {g.uvMin.x, g.uvMax.y};
    q.color = col;
    q.texture = tex;
    p.overlay().submit(q);
  }
}

}  // namespace sky
