#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/core/Errors.h"
#include "platform/render/FontFile.h"
#include "platform/render/FontInternal.h"

namespace sky::render {

namespace {
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

const FontAtlas& FontAtlas::standard() {
  static std::unique_ptr<FontAtlas> atlas;
  if (atlas) return *atlas;
  const std::vector<unsigned char> ttf = readFontFile(kFontPath);  // checked before the rasteriser reads it

  auto a = std::make_unique<FontAtlas>();
  a->width = 1024;
  a->height = 1024;
  a->pixelHeight = 64;
  std::vector<unsigned char> gray(static_cast<size_t>(a->width) * a->height);
  stbtt_pack_context pc;
  if (!stbtt_PackBegin(&pc, gray.data(), a->width, a->height, 0, 2, nullptr))
    throw ContentError(std::string("Font '") + kFontPath + "' cannot be packed.");
  struct Range {
    int first, count;
  };
  const Range ranges[] = {{32, 95}, {160, 96}, {0x2022, 1}, {0x20AC, 1}};
  std::vector<std::vector<stbtt_packedchar>> packed;
  for (const Range& r : ranges) {
    packed.emplace_back(r.count);
    stbtt_PackFontRange(&pc, ttf.data(), 0, a->pixelHeight, r.first, r.count, packed.back().data());
  }
  stbtt_PackEnd(&pc);

  stbtt_fontinfo info;
  stbtt_InitFont(&info, ttf.data(), 0);
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  float scale = stbtt_ScaleForPixelHeight(&info, a->pixelHeight);
  a->ascent = asc * scale;
  a->descent = desc * scale;
  a->lineGap = gap * scale;

  for (size_t ri = 0; ri < std::size(ranges); ++ri)
    for (int i = 0; i < ranges[ri].count; ++i) {
      float x = 0, y = 0;
      stbtt_aligned_quad q;
      stbtt_GetPackedQuad(packed[ri].data(), a->width, a->height, i, &x, &y, &q, 0);
      a->glyphs_[static_cast<uint32_t>(ranges[ri].first + i)] = {q.x0, -q.y1, q.x1, -q.y0, q.s0, q.t0, q.s1, q.t1, x};
    }
  a->rgba.resize(gray.size() * 4);
  for (size_t i = 0; i < gray.size(); ++i) {
    a->rgba[i * 4] = a->rgba[i * 4 + 1] = a->rgba[i * 4 + 2] = 255;
    a->rgba[i * 4 + 3] = gray[i];
  }
  atlas = std::move(a);
  return *atlas;
}

const Glyph& FontAtlas::glyph(uint32_t cp) const {
  auto it = glyphs_.find(cp);
  if (it == glyphs_.end()) it = glyphs_.find('?');
  return it->second;
}

float FontAtlas::measure(const std::vector<uint32_t>& line) const {
  float w = 0;
  for (uint32_t cp : line) w += glyph(cp).advance;
  return w;
}

std::vector<uint32_t> decodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    i += ok ? len : 1;
  }
  return out;
}

}  // namespace sky::render
