// The asset picker of asset fields: the content's files of the field's kind, filtered by name, each with a
// preview where one is cheap (an image's thumbnail, a material's colour, a mesh's size).
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "EditorGl.h"
#include "EditorInternal.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/TypeRegistry.h"
#include "platform/math/MeshData.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneManager.h"

namespace skytoss::editor {

namespace fs = std::filesystem;

namespace {

/// Asset files larger than this are not read to learn their type (scenes are large; assets are small).
constexpr uintmax_t kLargestJsonAsset = 256 * 1024;
// The side of the square box for thumbnails and swatches, before m.ui() scales it for drawing. The
// textures themselves are made at this unscaled size.
constexpr int kThumb = 32;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// outside ASCII have where char is signed.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

/// Nearest-pixel shrink of an image to fit a thumbnail's box, keeping its shape.
std::vector<uint8_t> shrink(const sky::Texture& t, int& w, int& h) {
  // Capped at 1, so a small image keeps its size. A 128x64 image gives 0.25 and becomes 32x16.
  const float k = std::min(1.0f, static_cast<float>(kThumb) / static_cast<float>(std::max(t.width(), t.height())));
  // A long thin image would round down to nothing: 1000x10 scales its height to 0.32, which is
  // raised to 1.
  w = std::max(1, static_cast<int>(static_cast<float>(t.width()) * k));
  h = std::max(1, static_cast<int>(static_cast<float>(t.height()) * k));
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Maps each output pixel back to the source: from 128 wide to 32, x = 31 reads column 124.
      const int sx = std::min(t.width() - 1, x * t.width() / w), sy = std::min(t.height() - 1, y * t.height() / h);
      std::copy_n(&t.pixels()[(static_cast<size_t>(sy) * t.width() + sx) * 4], 4, &out[(static_cast<size_t>(y) * w + x) * 4]);
    }
  return out;
}

}  // namespace

// Deleting the thumbnails needs the GL context they were made in, so the picker has to go before
// that context does.
AssetPicker::~AssetPicker() { forget(); }

// Frees the thumbnails and drops every cached list, so the next list() scans the content again.
// References that list() returned earlier are dead after this.
void AssetPicker::forget() {
  for (auto& [type, entries] : lists_)
    for (Entry& e : entries)
      if (e.thumb) glDeleteTextures(1, &e.thumb);
  lists_.clear();
}

// Scans the content folder once per kind and then answers from lists_, so files added later show
// up after forget(). With `templates` set, `type` plays no part and one list is shared.
std::vector<AssetPicker::Entry>& AssetPicker::list(std::type_index type, bool templates) {
  const std::string kind = templates ? std::string("templates") : std::string(type.name());
  if (auto it = lists_.find(kind); it != lists_.end()) return it->second;
  std::vector<Entry>& out = lists_[kind];
  const std::string root = sky::SceneManager::current().content().contentDir();
  const sky::TypeRegistry& reg = sky::types();
  std::error_code ec;
  // Errors go to `ec` instead of being thrown. Each increment sets it anew, so a failure on one
  // file skips that file, while a failure to advance ends the scan with what was found.
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // Forward slashes on each platform, which the prefix tests below rely on.
    const std::string rel = fs::relative(it->path(), root, ec).generic_string();
    if (ec || rel.empty() || rel[0] == '.') continue;
    const std::string ext = lower(it->path().extension().string());
    bool wanted = false;
    if (ext == ".json") {
      // file_size gives the largest value when it fails, so a file whose size can't be read is
      // skipped here too.
      if (it->file_size(ec) > kLargestJsonAsset || rel == "scenes.json" || rel.rfind("scenes/", 0) == 0) continue;
      std::ifstream in(it->path());
      // With exceptions off, broken JSON comes back as a discarded value, which is not an object
      // and is passed over.
      const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
      if (!j.is_object()) continue;
      if (templates) {
        wanted = rel.rfind("templates/", 0) == 0 && j.contains("objects") && j["objects"].is_array();
      } else if (j.contains("type") && j["type"].is_string()) {
        const sky::RecordType* r = reg.findRecord(j["type"].get<std::string>());
        wanted = r && r->isAsset && r->type == type;
      }
    } else if (!templates) {
      // Other files are judged by extension alone and are not opened.
      const std::type_index* made = sky::AssetStore::loaderType(ext);
      wanted = made && *made == type;
    }
    if (wanted) out.push_back(Entry{rel});
  }
  // Directory iteration has no set order.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
  return out;
}

void AssetPicker::preview(Entry& e, std::type_index type, bool templates) {
  // Set before the work, so a file that fails to load is not tried again on each frame.
  e.previewed = true;
  if (templates) return;
  sky::AssetStore& store = sky::SceneManager::current().content().assets();
  try {
    if (type == typeid(sky::Texture)) {
      auto tex = store.load<sky::Texture>(e.path);
      e.info = std::to_string(tex->width()) + " x " + std::to_string(tex->height());
      int w = 0, h = 0;
      const std::vector<uint8_t> px = shrink(*tex, w, h);
      glGenTextures(1, &e.thumb);
      glBindTexture(GL_TEXTURE_2D, e.thumb);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
      // texture incomplete.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
      glBindTexture(GL_TEXTURE_2D, 0);
      e.thumbW = static_cast<float>(w), e.thumbH = static_cast<float>(h);
    } else if (type == typeid(sky::Material)) {
      auto mat = store.load<sky::Material>(e.path);
      e.swatch = mat->color;
      e.hasSwatch = true;
      e.info = mat->mainTexture ? "with a texture" : std::string();
    } else if (type == typeid(sky::MeshData)) {
      auto mesh = store.load<sky::MeshData>(e.path);
      sky::Vector3 lo, hi;
      // Starting from the first vertex keeps the origin out of the box when the mesh lies away
      // from it.
      if (!mesh->positions.empty()) lo = hi = mesh->positions[0];
      for (const sky::Vector3& p : mesh->positions)
        for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
      char size[96];
      std::snprintf(size, sizeof size, "%zu vertices, %.2g x %.2g x %.2g", mesh->positions.size(), hi.x - lo.x,
                    hi.y - lo.y, hi.z - lo.z);
      e.info = size;
    } else {
      std::error_code ec;
      const uintmax_t bytes = fs::file_size(fs::path(sky::SceneManager::current().content().contentDir()) / e.path, ec);
      // Rounded up: 1 byte shows as 1 KB and 1025 bytes as 2 KB.
      if (!ec) e.info = std::to_string((bytes + 1023) / 1024) + " KB";
    }
  } catch (const std::exception& x) {
    e.info = std::string("does not load: ") + x.what();
  }
}

// Called every frame while the popup may be open. Returns true on the frame a row is picked;
// `chosen` is untouched otherwise. "(none)" returns true with `chosen` empty, so callers must test
// the result and not the string.
bool AssetPicker::draw(Editor::Impl& m, const std::string& popup, std::type_index type, bool templates,
                       const std::string& current, std::string& chosen) {
  if (!ImGui::BeginPopup(popup.c_str())) return false;
  if (ImGui::IsWindowAppearing()) {
    // Each opening starts unfiltered. The focus call applies to the next widget, so it has to come
    // before the filter box.
    filter_.clear();
    ImGui::SetKeyboardFocusHere();
  }
  ImGui::SetNextItemWidth(m.ui(320));
  ImGui::InputTextWithHint("##filter", "Filter by name", &filter_);
  m.noteWidget("AssetPicker:Filter");
  bool picked = false;
  if (ImGui::Selectable("(none)", current.empty())) chosen.clear(), picked = true;
  m.noteWidget("Asset:(none)");
  // Matched without regard to case against the whole relative path, so a folder's name finds its
  // files as well.
  const std::string want = lower(filter_);
  std::vector<Entry>& entries = list(type, templates);
  int shown = 0;
  for (Entry& e : entries) {
    if (!want.empty() && lower(e.path).find(want) == std::string::npos) continue;
    ++shown;
    // Previews are made when a row first passes the filter, so opening with no filter loads every
    // asset of the kind in that frame.
    if (!e.previewed) preview(e, type, templates);
    // The swatch buttons share one label, so the path tells their ids apart.
    ImGui::PushID(e.path.c_str());
    const float row = e.thumb || e.hasSwatch ? m.ui(kThumb) : ImGui::GetTextLineHeight();
    // The preview first, then the path as the row to pick.
    if (e.thumb) {
      ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(e.thumb)), ImVec2(m.ui(e.thumbW), m.ui(e.thumbH)));
      m.noteWidget("AssetPreview:" + e.path);
      // A fixed offset, so paths line up whatever the thumbnail's width.
      ImGui::SameLine(m.ui(kThumb + 16));
    } else if (e.hasSwatch) {
      ImGui::ColorButton("##swatch", ImVec4(e.swatch.r, e.swatch.g, e.swatch.b, 1), ImGuiColorEditFlags_NoTooltip,
                         ImVec2(m.ui(kThumb), m.ui(kThumb)));
      m.noteWidget("AssetPreview:" + e.path);
      ImGui::SameLine(m.ui(kThumb + 16));
    }
    if (ImGui::Selectable(e.path.c_str(), e.path == current, 0, ImVec2(0, row))) chosen = e.path, picked = true;
    m.noteWidget("Asset:" + e.path);
    if (!e.info.empty()) {
      ImGui::SameLine();
      ImGui::TextDisabled("%s", e.info.c_str());
    }
    ImGui::PopID();
  }
  if (shown == 0) ImGui::TextDisabled(entries.empty() ? "The content has none of this kind." : "None has that name.");
  if (picked) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
  return picked;
}

}  // namespace skytoss::editor
