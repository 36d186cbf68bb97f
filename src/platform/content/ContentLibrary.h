// ContentLibrary: the content root of one runtime, with its asset store and template files.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/content/AssetStore.h"
#include "platform/core/Ref.h"

namespace sky {

class Runtime;
class SceneObject;

/// Assets and template files of one content root; registered as a service of its runtime.
class ContentLibrary {
 public:
  ContentLibrary(Runtime& rt, std::string contentDir);
  ~ContentLibrary();
  ContentLibrary(const ContentLibrary&) = delete;
  ContentLibrary& operator=(const ContentLibrary&) = delete;

  Runtime& runtime() const { return *runtime_; }
  const std::string& contentDir() const { return contentDir_; }
  AssetStore& assets() { return assets_; }

  /// The root object of a template file under the content root: created once, kept outside every scene
  /// under an inactive holder (so it never runs), and reused. ContentError when the file is bad.
  SceneObject& loadTemplate(const std::string& path);
  /// The path a template root was loaded from, or empty.
  std::string templatePathOf(const SceneObject& obj) const;
  /// The inactive holder of the template files' roots.
  SceneObject& templateHolder();

 private:
  Runtime* runtime_;
  std::string contentDir_;
  AssetStore assets_;
  Ref<SceneObject> holder_;
  std::unordered_map<std::string, Ref<SceneObject>> templates_;
  std::vector<std::string> loading_;  ///< template files being read, outermost first
  std::unordered_map<const SceneObject*, std::string> templatePaths_;
};

/// The template file at `path`, through the current runtime's content library.
SceneObject& loadTemplate(const std::string& path);

}  // namespace sky
