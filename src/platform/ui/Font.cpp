/*
 * Finds TrueType files by name, keeps their bytes and baked glyph atlases, and turns strings into
 * placed glyph quads. `atlas()` tries the cached atlas first, then the list of missing fonts, the
 * frame's bake budget, the font file, and at last a bake. `nextFrame()` starts a new budget and
 * drops atlases long unused, so it belongs before the frame's text asks for any. One mutex guards
 * the library's state. `layoutText` uses none of that state: it measures with the atlas it is
 * given.
 */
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
#include "platform/core/Utf8.h"
#include "platform/render/FontFile.h"


namespace sky {

namespace fs = std::filesystem;

struct FontLibrary::Impl {
  std::mutex mutex;
  std::map<std::string, std::vector<unsigned char>> files;
  std::set<std::string> missing;
  struct Baked {
    std::unique_ptr<GlyphAtlas> atlas;
    uint64_t lastFrame = 0;
  };
  // Keyed by font name and clamped pixel size. The atlases sit behind unique_ptr, so adding or
  // erasing other entries leaves a returned pointer valid.
  std::map<std::pair<std::string, int>, Baked> atlases;
  uint64_t frame = 0;
  int bakesPerFrame = 0, bakedThisFrame = 0;
  bool deferred = false;
};

// A negative count becomes 0, which `atlas()` takes as no limit.
void FontLibrary::setBakesPerFrame(int count) {
  std::lock_guard lock(impl_->mutex);
  impl_->bakesPerFrame = std::max(0, count);
}

bool FontLibrary::deferred() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->deferred;
}

void FontLibrary::nextFrame() {
  std::lock_guard lock(impl_->mutex);
  ++impl_->frame;
  impl_->bakedThisFrame = 0;
  impl_->deferred = false;
  // Let go of the longest unused first, keeping what the last two frames asked for.
  std::vector<std::pair<uint64_t, std::pair<std::string, int>>> unused;
  // An atlas asked for in frame 5 is spared when the counter reaches 6 and becomes a candidate at
  // 7.
  for (auto& [key, b] : impl_->atlases)
    if (b.lastFrame + 2 <= impl_->frame) unused.emplace_back(b.lastFrame, key);
  // This return also keeps the unsigned subtraction below from wrapping around.
  if (unused.size() <= KeptUnused) return;
  // The pairs sort by last frame first, so the oldest lead: of 11 unused atlases the first 3 go
  // and 8 stay.
  std::sort(unused.begin(), unused.end());
  for (size_t i = 0; i < unused.size() - KeptUnused; ++i) impl_->atlases.erase(unused[i].second);
}

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete `Impl`, which the header only
// declares.
FontLibrary::~FontLibrary() = default;

FontLibrary& FontLibrary::shared() {
  static FontLibrary lib;
  return lib;
}

std::string FontLibrary::findFontFile(const std::string& name) {
  // The name is joined onto folder paths, so a slash or ".." could lead out of the font folders;
  // such names count as not found.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return {};
  const std::string file = name + ".ttf";
  std::vector<fs::path> roots;
  if (const char* home = std::getenv("HOME")) {
    roots.emplace_back(fs::path(home) / ".local/share/fonts");
    roots.emplace_back(fs::path(home) / ".fonts");
  }
  std::string dataDirs = std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "/usr/local/share:/usr/share";
  size_t start = 0;
  // Splits at colons and passes over empty entries: "/a::/b" gives "/a/fonts" and "/b/fonts". The
  // last entry sets `start` past the end, which stops the loop.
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
    // The error-code overloads report a folder that cannot be walked without throwing, so the
    // search goes on with the next root.
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (it->path().filename() == file && it->is_regular_file(ec)) return it->path().string();
    }
  }
  return {};
}

const GlyphAtlas* FontLibrary::atlas(const std::string& font, int pixelSize) {
  // Clamped before the key is made, so sizes 3 and 6 share one atlas.
  pixelSize = std::clamp(pixelSize, 6, 160);
  std::lock_guard lock(impl_->mutex);
  auto key = std::make_pair(font, pixelSize);
  if (auto it = impl_->atlases.find(key); it != impl_->atlases.end()) {
    it->second.lastFrame = impl_->frame;
    return it->second.atlas.get();
  }
  // Tested before the budget, so a missing font does not set `deferred` and leave a text waiting
  // for an atlas that will not come.
  if (impl_->missing.count(font)) return nullptr;
  if (impl_->bakesPerFrame > 0 && impl_->bakedThisFrame >= impl_->bakesPerFrame) {
    impl_->deferred = true;
    return nullptr;
  }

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
    if (!GlyphAtlas::readable(bytes)) {
      Log::error(!fault.empty() ? fault
                                : "Font '" + font + "' was not found in the system's font folders or cannot be read" +
                                      (path.empty() ? std::string(".") : " (" + path + ")."));
      // Remembered for the life of the library: later calls return early, without another search
      // or log line.
      impl_->missing.insert(font);
      return nullptr;
    }
    // The bytes stay loaded, so another size of this font bakes without reading the file again.
    fileIt = impl_->files.emplace(font, std::move(bytes)).first;
  }
  const std::vector<unsigned char>& data = fileIt->second;

  // ASCII and Latin-1.
  std::unique_ptr<GlyphAtlas> a = GlyphAtlas::bake(data, pixelSize, {{32, 224}}, {.layout = GlyphAtlas::Layout::Rows});
  if (!a) return nullptr;
  ++impl_->bakedThisFrame;
  // Taken before the unique_ptr is moved into the map, which leaves `a` empty.
  const GlyphAtlas* result = a.get();
  impl_->atlases.emplace(key, Impl::Baked{std::move(a), impl_->frame});
  return result;
}

std::vector<GlyphPlacement> layoutText(const GlyphAtlas& atlas, const std::string& text, float size, Vector2 box,
                                       int align, bool wrap, float lineSpacing) {
  std::vector<GlyphPlacement> out;
  if (text.empty() || size <= 0) return out;
  // Scales atlas pixels to canvas pixels: size 40 from an atlas rastered at 80 gives 0.5.
  const float k = size / static_cast<float>(atlas.rasterSize());
  auto advance = [&](uint32_t cp) { return atlas.glyph(cp).advance * k; };

  // Break into lines of code points.
  std::vector<std::vector<uint32_t>> lines(1);
  std::vector<uint32_t> cps = decodeUtf8(text);
  float width = 0;
  // Index of the latest space in the current line, where a wrap can cut; npos while it has none.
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
    // A space does not start a new line but may hang past the edge. A line needs one glyph before
    // it can break, so a glyph wider than the box still gets placed.
    if (wrap && cp != ' ' && width + w > box.x && !line.empty()) {
      if (lastSpace != std::string::npos) {
        // Move the word after the last space to a new line.
        std::vector<uint32_t> rest(line.begin() + static_cast<long>(lastSpace) + 1, line.end());
        // With glyphs 20 wide in a box of 100, "ab cdef" overflows at 'e': "ab" stays, "cd" moves
        // down and the width restarts at 40. The cut comes before the push, which may reallocate
        // `lines` and leave `line` dangling.
        line.resize(lastSpace);
        lines.push_back(std::move(rest));
      } else {
        // A word with no space before it on the line is broken at this glyph.
        lines.emplace_back();
      }
      lastSpace = std::string::npos;
      width = 0;
      for (uint32_t c : lines.back()) width += advance(c);
    }
    // Fetched again, since a wrap may have added a line.
    auto& cur = lines.back();
    if (cp == ' ') lastSpace = cur.size();
    cur.push_back(cp);
    width += w;
  }

  const float lineHeight = (atlas.ascent() - atlas.descent() + atlas.lineGap()) * k * lineSpacing;
  // Line gap and spacing count between lines only; the last line adds just its ascent and descent.
  const float blockHeight = (atlas.ascent() - atlas.descent()) * k + lineHeight * static_cast<float>(lines.size() - 1);
  // 5 gives row 1, column 2: middle right.
  const int row = align / 3, col = align % 3;
  // The y of the block's upper edge, with y up. A block 40 high centred in a box of 100 has its
  // top at 70 and its bottom at 30.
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
      const GlyphAtlas::Glyph& g = atlas.glyph(line[i]);
      // Glyphs without an area, such as a space, give no quad but still move `x` on.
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
