// AssetStore: files under the content root, loaded once and shared; safe content paths.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace sky {

/// The absolute file for a path inside the content root; ContentError when the path is empty, absolute,
/// has a ".." part, or leads (through a symlink) outside the root, or when the file is missing.
std::string resolveContentPath(const std::string& contentDir, const std::string& path);
/// The largest content text file (scene, template, asset, scene list) that is read.
inline constexpr uint64_t kMaxContentTextBytes = uint64_t(16) << 20;
/// The text of a content file found by resolveContentPath; ContentError naming `path` when it cannot
/// be read or is larger than kMaxContentTextBytes (refused before a byte is read).
std::string readContentText(const std::string& file, const std::string& path);

/// Loads and caches assets of one content root. JSON files hold registered asset types; other files go
/// to the loader registered for their extension.
class AssetStore {
 public:
  /// Turns an absolute file name into an asset object.
  using Loader = std::function<std::shared_ptr<void>(const std::string& file)>;

  explicit AssetStore(std::string contentDir);
  ~AssetStore();

  /// Registers, for every store, the loader of files ending in `extension` (".wav"); fn(file) returns a
  /// std::shared_ptr<T>.
  template <class F>
  static void addLoader(const std::string& extension, F fn) {
    using Ptr = std::invoke_result_t<F, const std::string&>;
    using T = typename Ptr::element_type;
    addLoaderErased(extension, typeid(T),
                    [fn = std::move(fn)](const std::string& file) { return std::static_pointer_cast<void>(fn(file)); });
  }
  static void addLoaderErased(const std::string& extension, std::type_index type, Loader fn);
  static bool hasLoader(const std::string& extension);
  /// The type of asset files ending in `extension` load as, or null when no loader takes them.
  static const std::type_index* loaderType(const std::string& extension);

  const std::string& contentDir() const { return contentDir_; }
  /// The shared asset at `path` (relative to the content root), loading it the first time.
  template <class T>
  std::shared_ptr<T> load(const std::string& path) {
    return std::static_pointer_cast<T>(load(path, typeid(T)));
  }
  /// Same, type-erased; ContentError when the file is missing, unsafe, malformed or of another type.
  std::shared_ptr<void> load(const std::string& path, std::type_index expected);
  /// The content path an asset was loaded from, or empty.
  std::string pathOf(const void* asset) const;
  /// Checks that `path` is a loadable asset of the expected type by loading (decoding) it, as a level would.
  void validate(const std::string& path, std::type_index expected);
  /// Forgets every cached asset.
  void clear();

 private:
  struct Entry {
    std::shared_ptr<void> asset;
    std::type_index type;
  };
  std::shared_ptr<void> loadJson(const std::string& path, const std::string& file, std::type_index expected);
  std::string contentDir_;
  std::unordered_map<std::string, Entry> cache_;
  std::unordered_map<const void*, std::string> paths_;
  std::vector<std::string> loading_;  // JSON assets being read, to catch a cycle
};

/// The asset store of the running scene manager, or a process-wide store of the current directory's
/// content when none runs.
AssetStore& assets();

}  // namespace sky
