// The glyph atlas world texts are drawn with (DejaVu Sans); internal to the renderer.
#pragma once
#include "platform/render/GlyphAtlas.h"

namespace sky::render {

/// The world texts' atlas, baked on first use; ContentError when the font file is missing.
const GlyphAtlas& worldTextAtlas();

}  // namespace sky::render
