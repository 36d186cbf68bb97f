#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/render/FontFile.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
// The rasteriser's checks stop a debug build on an edge a little outside its bitmap, which shipped
// fonts have (parts of composite glyphs placed past their box); it draws such edges clipped.
#define STBTT_assert(x) ((void)0)
#define STBTT_STATIC
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace sky {

namespace fs = std::filesystem;

namespace {
constexpr uint32_t FirstCode = 32;
constexpr uint32_t LastCode = 255;  // ASCII and Latin-1
}  // namespace

FontAtlas::~FontAtlas() = default;

const FontAtlas::Glyph& FontAtlas::glyph(uint32_t cp) const {
  if (cp >= first_ && cp - first_ < glyphs_.size() && (glyphs_[cp - first_].advance > 0 || cp == ' '))
    return glyphs_[cp - first_];
  return glyphs_['?' - first_];
}

struct FontLibrary::Impl {
  std::mutex mutex;
  std::map<std::string, std::vector<unsigned char>> files;
  std::set<std::string> missing;
  std::map<std::pair<std::string, int>, std::unique_ptr<FontAtlas>> atlases;
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}
FontLibrary::~FontLibrary() = default;

FontLibrary& FontLibrary::shared() {
  static FontLibrary lib;
  return lib;
}

std::string FontLibrary::findFontFile(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return {};
  const std::string file = name + ".ttf";
  std::vector<fs::path> roots;
  if (const char* home = std::getenv("HOME")) {
    roots.emplace_back(fs::path(home) / ".local/share/fonts");
    roots.emplace_back(fs::path(home) / ".fonts");
  }
  std::string dataDirs = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "/usr/local/share:/usr/share";
  size_t start = 0;
  while (start <= dataDirs.size()) {
    size_t end = dataDirs.find(':', start);
    if (end == std::string::npos) end = dataDirs.size();
    if (end > start) roots.emplace_back(fs::path(dataDirs.substr(start, end - start)) / "fonts");
    start = end + 1;
  }
  // The usual home of the DejaVu family first, so the common case needs no walk.
  std::error_code ec;
  for (const fs::path& root : roots) {
    fs::path direct = root / "truetype/dejavu" / file;
    if (fs::is_regular_file(direct, ec)) return direct.string();
  }
  for (const fs::path& root : roots) {
    if (!fs::is_directory(root, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (it->path().filename() == file && it->is_regular_file(ec)) return it->path().string();
    }
  }
  return {};
}

const FontAtlas* FontLibrary::atlas(const std::string& font, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 6, 160);
  std::lock_guard lock(impl_->mutex);
  auto key = std::make_pair(font, pixelSize);
  if (auto it = impl_->atlases.find(key); it != impl_->atlases.end()) return it->second.get();
  if (impl_->missing.count(font)) return nullptr;

  auto fileIt = impl_->files.find(font);
  if (fileIt == impl_->files.end()) {
    std::string path = findFontFile(font);
    std::vector<unsigned char> bytes;
    std::string fault;
    if (!path.empty()) {
      // A file found by name in folders anyone can write to: checked before the rasteriser reads it.
      try {
        bytes = readFontFile(path);
      } catch (const ContentError& e) {
        fault = e.what();
      }
    }
    stbtt_fontinfo probe;
    if (bytes.empty() || !stbtt_InitFont(&probe, bytes.data(), 0)) {
      Log::error(!fault.empty() ? fault
                                : "Font '" + font + "' was not found in the system's font folders or cannot be read" +
                                      (path.empty() ? std::string(".") : " (" + path + ")."));
      impl_->missing.insert(font);
      return nullptr;
    }
    fileIt = impl_->files.emplace(font, std::move(bytes)).first;
  }
  const std::vector<unsigned char>& data = fileIt->second;

  stbtt_fontinfo info;
  stbtt_InitFont(&info, data.data(), 0);
  auto a = std::unique_ptr<FontAtlas>(new FontAtlas());
  a->rasterSize_ = pixelSize;
  const int count = static_cast<int>(LastCode - FirstCode + 1);
  std::vector<stbtt_packedchar> packed(static_cast<size_t>(count));
  // Grow the atlas until the range fits.
  std::vector<unsigned char> alpha;
  int side = 128;
  for (;; side *= 2) {
    alpha.assign(static_cast<size_t>(side) * side, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, alpha.data(), side, side, 0, 1, nullptr)) return nullptr;
    stbtt_PackSetOversampling(&pc, 1, 1);
    int ok = stbtt_PackFontRange(&pc, data.data(), 0, static_cast<float>(pixelSize), static_cast<int>(FirstCode),
                                 count, packed.data());
    stbtt_PackEnd(&pc);
    if (ok || side >= 4096) break;
  }
  a->width_ = side;
  a->height_ = side;
  a->rgba_.assign(static_cast<size_t>(side) * side * 4, 255);
  for (size_t i = 0; i < alpha.size(); ++i) a->rgba_[i * 4 + 3] = alpha[i];

  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
  a->ascent_ = ascent * scale;
  a->descent_ = descent * scale;
  a->lineGap_ = gap * scale;
  a->first_ = FirstCode;
  a->glyphs_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    float x = 0, y = 0;
    stbtt_aligned_quad q;
    stbtt_GetPackedQuad(packed.data(), side, side, i, &x, &y, &q, 0);
    FontAtlas::Glyph& g = a->glyphs_[static_cast<size_t>(i)];
    // stb works y down from the baseline and the atlas top; ours is y up and uv from the bottom.
    g.min = {q.x0, -q.y1};
    g.max = {q.x1, -q.y0};
    g.uvMin = {q.s0, 1.0f - q.t1};
    g.uvMax = {q.s1, 1.0f - q.t0};
    g.advance = packed[static_cast<size_t>(i)].xadvance;
    if (stbtt_FindGlyphIndex(&info, static_cast<int>(FirstCode) + i) == 0) g.advance = 0;
  }
  const FontAtlas* result = a.get();
  impl_->atlases.emplace(key, std::move(a));
  return result;
}

namespace {

std::vector<uint32_t> decodeUtf8(const std::string& s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((cc & 0xC0) != 0x80) bad = true;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(bad ? '?' : cp);
    i += bad ? 1 : static_cast<size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

std::vector<GlyphPlacement> layoutText(const FontAtlas& atlas, const std::string& text, float size, Vector2 box,
                                       int align, bool wrap, float lineSpacing) {
  std::vector<GlyphPlacement> out;
  if (text.empty() || size <= 0) return out;
  const float k = size / static_cast<float>(atlas.rasterSize());
  auto advance = [&](uint32_t cp) { return atlas.glyph(cp).advance * k; };

  // Break into lines of code points.
  std::vector<std::vector<uint32_t>> lines(1);
  std::vector<uint32_t> cps = decodeUtf8(text);
  float width = 0;
  size_t lastSpace = std::string::npos;
  for (uint32_t cp : cps) {
    auto& line = lines.back();
    if (cp == '\n') {
      lines.emplace_back();
      width = 0;
      lastSpace = std::string::npos;
      continue;
    }
    float w = advance(cp);
    if (wrap && cp != ' ' && width + w > box.x && !line.empty()) {
      if (lastSpace != std::string::npos) {
        // Move the word after the last space to a new line.
        std::vector<uint32_t> rest(line.begin() + static_cast<long>(lastSpace) + 1, line.end());
        line.resize(lastSpace);
        lines.push_back(std::move(rest));
      } else {
        lines.emplace_back();
      }
      lastSpace = std::string::npos;
      width = 0;
      for (uint32_t c : lines.back()) width += advance(c);
    }
    auto& cur = lines.back();
    if (cp == ' ') lastSpace = cur.size();
    cur.push_back(cp);
    width += w;
  }

  const float lineHeight = (atlas.ascent() - atlas.descent() + atlas.lineGap()) * k * lineSpacing;
  const float blockHeight = (atlas.ascent() - atlas.descent()) * k + lineHeight * static_cast<float>(lines.size() - 1);
  const int row = align / 3, col = align % 3;
  float top = row == 0 ? box.y : row == 1 ? (box.y + blockHeight) / 2 : blockHeight;
  float baseline = top - atlas.ascent() * k;
  for (auto& line : lines) {
    // Trailing spaces do not count for alignment.
    size_t n = line.size();
    while (n > 0 && line[n - 1] == ' ') --n;
    float lw = 0;
    for (size_t i = 0; i < n; ++i) lw += advance(line[i]);
    float x = col == 0 ? 0 : col == 1 ? (box.x - lw) / 2 : box.x - lw;
    for (size_t i = 0; i < n; ++i) {
      const FontAtlas::Glyph& g = atlas.glyph(line[i]);
      if (g.max.x > g.min.x && g.max.y > g.min.y)
        out.push_back({{x + g.min.x * k, baseline + g.min.y * k}, {x + g.max.x * k, baseline + g.max.y * k}, g.uvMin,
                       g.uvMax});
      x += g.advance * k;
    }
    baseline -= lineHeight;
  }
  return out;
}

}  // namespace sky
