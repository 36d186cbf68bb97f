#include <fstream>
#include <iterator>
#include <memory>

#include "platform/core/Errors.h"
#include "FontInternal.h"
#include "platform/render/FontFile.h"

namespace sky::render {

namespace {
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

const GlyphAtlas& worldTextAtlas() {
  static std::unique_ptr<GlyphAtlas> atlas;
  if (atlas) return *atlas;
  const std::vector<unsigned char> ttf = readFontFile(kFontPath);  // checked before the rasteriser reads it
  // Latin-1, the bullet and the euro sign at one large size, scaled to each text's character size.
  atlas = GlyphAtlas::bake(ttf, 64, {{32, 95}, {160, 96}, {0x2022, 1}, {0x20AC, 1}},
                           {.layout = GlyphAtlas::Layout::Tight, .padding = 2, .firstSide = 1024, .largestSide = 1024});
  if (!atlas) throw ContentError(std::string("Font '") + kFontPath + "' cannot be read.");
  return *atlas;
}

}  // namespace sky::render
