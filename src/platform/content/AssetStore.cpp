/*
 * Turns content paths into shared, typed asset objects. A load first looks in the store's cache,
 * then resolves the path to a real file under the content root, then either reads JSON into a
 * registered asset type or calls the loader for the file's extension. Loaders live in one table
 * for the whole process, while the cache, the reverse path map and the stack of assets being read
 * belong to each store. Failures on the way surface as ContentError, and only a successful load is
 * cached, so a failed path is tried afresh next time.
 */
#include "platform/content/AssetStore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/content/ContentLibrary.h"
#include "JsonParseInternal.h"
#include "JsonValueInternal.h"
#include "platform/core/Runtime.h"

namespace fs = std::filesystem;

namespace sky {
namespace {

struct LoaderEntry {
  std::type_index type;
  AssetStore::Loader fn;
};

// A function-local static is built on first use, so loaders can be registered during static
// initialisation in any order.
std::unordered_map<std::string, LoaderEntry>& loaders() {
  static std::unordered_map<std::string, LoaderEntry> l;
  return l;
}

// The lambda takes unsigned char because tolower is undefined for negative char values.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

std::string resolveContentPath(const std::string& contentDir, const std::string& path) {
  auto refuse = [&](const std::string& why) -> std::string {
    std::string shown;  // a NUL in the message would end it there
    for (char c : path) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    throw ContentError("Content path '" + shown + "' is refused: " + why + ".");
  };
  // `refuse` always throws; its string return type only lets the checks be written as return
  // statements.
  if (path.empty()) return refuse("it is empty");
  // The system would read the path only up to the byte, and open another file than the one named.
  if (path.find('\0') != std::string::npos) return refuse("it holds a NUL byte");
  fs::path p(path);
  // Joining an absolute path to the root would discard the root, so this must come before `root /
  // p`. A leading backslash is tested by hand because POSIX does not count it as absolute.
  if (p.is_absolute() || path[0] == '/' || path[0] == '\\') return refuse("it is absolute");
  // Whole parts are compared, so "a/../b" is refused while "a..b" stays a valid name.
  for (auto& part : p)
    if (part == "..") return refuse("it leaves the content root");
  if (path.find('\\') != std::string::npos) return refuse("it holds a backslash");
  std::error_code ec;
  fs::path root = fs::canonical(contentDir, ec);
  if (ec) throw ContentError("Content folder '" + contentDir + "' does not exist.");
  fs::path full = root / p;
  if (!fs::exists(full, ec)) throw ContentError("Missing content file '" + path + "'.");
  fs::path real = fs::canonical(full, ec);
  if (ec) throw ContentError("Missing content file '" + path + "'.");
  // A symlink may lead out of the root even when the path itself does not.
  auto rel = real.lexically_relative(root);
  // With root /g/content, a link to /g/other/x.wav gives "../other/x.wav", whose first part is
  // "..". An empty result means no relative path exists.
  if (rel.empty() || *rel.begin() == "..") return refuse("it leads outside the content root");
  if (!fs::is_regular_file(real, ec)) return refuse("it is not a file");
  return real.string();
}

// The file is opened at its end so that tellg gives the size, letting the limit be checked before
// memory is allocated.
std::string readContentText(const std::string& file, const std::string& path) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) throw ContentError("Content file '" + path + "' cannot be read.");
  const std::streamoff size = in.tellg();
  if (size < 0) throw ContentError("Content file '" + path + "' cannot be read.");
  // The limit is 16 << 20 = 16777216 bytes; a file of exactly that size is still read.
  if (static_cast<uint64_t>(size) > kMaxContentTextBytes)
    throw ContentError("Content file '" + path + "' is " + std::to_string(size) + " bytes, more than the " +
                       std::to_string(kMaxContentTextBytes >> 20) + " MB a content file may be.");
  std::string text(static_cast<size_t>(size), '\0');
  in.seekg(0);
  in.read(text.data(), size);
  // If fewer bytes arrive than the size promised, the text is cut to what was read, leaving no NUL
  // padding.
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

// A later registration for the same extension replaces the earlier one. Keys are lowercased here
// and in each lookup, so ".WAV" and ".wav" are one entry.
void AssetStore::addLoaderErased(const std::string& extension, std::type_index type, Loader fn) {
  loaders().insert_or_assign(lower(extension), LoaderEntry{type, std::move(fn)});
}

bool AssetStore::hasLoader(const std::string& extension) { return loaders().count(lower(extension)) > 0; }

// The pointer leads into the shared table, so registering the extension again changes the type it
// points to.
const std::type_index* AssetStore::loaderType(const std::string& extension) {
  auto it = loaders().find(lower(extension));
  return it == loaders().end() ? nullptr : &it->second.type;
}

AssetStore::AssetStore(std::string contentDir) : contentDir_(std::move(contentDir)) {}
AssetStore::~AssetStore() = default;

// Assets still held elsewhere live on, but pathOf no longer knows them, and the next load of their
// path makes a new object.
void AssetStore::clear() {
  cache_.clear();
  paths_.clear();
}

std::string AssetStore::pathOf(const void* asset) const {
  auto it = paths_.find(asset);
  return it == paths_.end() ? std::string() : it->second;
}

static std::string typeLabel(std::type_index t) {
  if (auto* r = types().findRecord(t)) return r->name;
  return t.name();
}

// The type must match exactly, with no base class accepted, because the template overload casts
// the void pointer straight back to T. The cache key is the path as spelled: "a.json" and
// "./a.json" load as two objects.
std::shared_ptr<void> AssetStore::load(const std::string& path, std::type_index expected) {
  if (auto it = cache_.find(path); it != cache_.end()) {
    if (it->second.type != expected)
      throw ContentError("Asset '" + path + "' is a " + typeLabel(it->second.type) + ", not a " +
                         typeLabel(expected) + ".");
    return it->second.asset;
  }
  const std::string file = resolveContentPath(contentDir_, path);
  std::string ext = lower(fs::path(path).extension().string());
  std::shared_ptr<void> asset;
  std::type_index type = expected;
  // JSON is chosen before the loader table is consulted, so a loader registered for ".json" is not
  // used here.
  if (ext == ".json") {
    asset = loadJson(path, file, expected);
  } else {
    auto it = loaders().find(ext);
    if (it == loaders().end()) throw ContentError("No loader for asset '" + path + "' (" + ext + " files).");
    if (it->second.type != expected)
      throw ContentError("Asset '" + path + "' is a " + typeLabel(it->second.type) + ", not a " +
                         typeLabel(expected) + ".");
    try {
      asset = it->second.fn(file);
    } catch (const std::exception& e) {
      // Loaders see the file where this machine keeps it; messages name it as the content does.
      std::string why = e.what();
      for (size_t at; (at = why.find(file)) != std::string::npos;) why.replace(at, file.size(), path);
      // A message that already names the path is kept as it is; others get the path put in front.
      if (why.find(path) == std::string::npos) why = "Asset '" + path + "' could not be loaded: " + why;
      throw ContentError(why);
    }
    if (!asset) throw ContentError("Asset '" + path + "' could not be loaded.");
  }
  // Both branches have checked the type against `expected` by now. The cache's shared pointer
  // keeps the asset alive, so its address stays a valid key in `paths_` until clear().
  cache_.emplace(path, Entry{asset, type});
  paths_[asset.get()] = path;
  return asset;
}

// The asset stays cached, so validating a path that is already cached checks only its type and
// does not read the disk again.
void AssetStore::validate(const std::string& path, std::type_index expected) {
  // Decoded as the game would, so an image, sound or mesh that a level could not load fails the check.
  load(path, expected);
}

std::shared_ptr<void> AssetStore::loadJson(const std::string& path, const std::string& file,
                                           std::type_index expected) {
  // An asset enters the cache only after its fields are read. If a.json needs b.json and b.json
  // needs a.json, the second request for a.json misses the cache and is caught here instead of
  // recursing without end.
  if (std::find(loading_.begin(), loading_.end(), path) != loading_.end())
    throw ContentError("Asset '" + path + "' refers to itself through its fields.");
  content::Where where{path, "", ""};
  content::JsonTree tree;
  if (!tree.parse(readContentText(file, path)))
    throw ContentError(content::describe(where, "", "not valid JSON (" + tree.error() + ")"));
  const content::JsonRef j = tree.root();
  const content::JsonRef typeField = j.isObject() ? j.find("type") : content::JsonRef();
  if (!typeField.valid() || !typeField.isString())
    throw ContentError(content::describe(where, "", "an asset file needs {\"type\": \"AssetType\", \"fields\": {...}}"));
  const std::string typeName(typeField.string());
  const RecordType* rec = types().findRecord(typeName);
  if (!rec || !rec->isAsset) throw ContentError(content::describe(where, "", "unknown asset type '" + content::shortName(typeName) + "'"));
  where.component = typeName;
  if (rec->type != expected)
    throw ContentError(content::describe(where, "", "a " + typeName + " where a " + typeLabel(expected) +
                                                        " is wanted"));
  // From here on faults are collected and thrown together at the end, whereas the header faults
  // above stop the read at once.
  content::ErrorList errors;
  for (content::JsonRef m : j)
    if (m.key() != "type" && m.key() != "fields") errors.add(where, "", "unknown key '" + content::shortName(m.key()) + "'");
  std::shared_ptr<void> asset = rec->makeShared();
  if (content::JsonRef it = j.find("fields"); it.valid()) {
    if (!it.isObject()) {
      errors.add(where, "fields", std::string("expected an object, got ") + content::jsonTypeName(it));
    } else {
      // The path must leave the stack on success and on a throw alike, or later loads of it would
      // be reported as a cycle.
      loading_.push_back(path);
      content::ReadContext ctx;
      ctx.where = where;
      ctx.errors = &errors;
      ctx.assets = this;
      // In this block `fs` is the field list and hides the filesystem alias.
      std::vector<const FieldInfo*> fs;
      for (auto& f : rec->fields) fs.push_back(&f);
      try {
        content::readFields(fs, asset.get(), it, ctx, "");
      } catch (...) {
        loading_.pop_back();
        throw;
      }
      loading_.pop_back();
    }
  }
  // Throwing here drops the partly filled asset before load() can cache it.
  if (!errors.empty()) throw ContentError(errors.joined());
  return asset;
}

AssetStore& assets() {
  if (Runtime::hasCurrent())
    if (auto* lib = Runtime::current().service<ContentLibrary>()) return lib->assets();
  // The relative folder is resolved at each uncached load, so it follows the process's current
  // directory. This store shares no cached assets with a library's store.
  static AssetStore fallback("content");
  return fallback;
}

}  // namespace sky
