#include "platform/content/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/content/ContentLibrary.h"
#include "JsonParseInternal.h"
#include "JsonValueInternal.h"
#include "platform/content/SceneFile.h"
#include "platform/core/Runtime.h"

namespace fs = std::filesystem;

namespace sky {
namespace {

void append(std::vector<std::string>& out, const std::vector<std::string>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

std::vector<std::string> sceneList(const std::string& dir, std::vector<std::string>& errors) {
  std::vector<std::string> paths;
  std::error_code ec;
  if (!fs::exists(fs::path(dir) / "scenes.json", ec)) {
    errors.push_back("file 'scenes.json': missing (the scene list)");
    return paths;
  }
  content::Json j;
  try {
    // Found and read as the game finds and reads it: a list that leads out of the folder is refused.
    const std::string file = resolveContentPath(dir, "scenes.json");
    j = content::parseJson<content::Json>(readContentText(file, "scenes.json"), "file 'scenes.json'");
  } catch (const ContentError& e) {
    errors.push_back(e.what());
    return paths;
  }
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    errors.push_back("file 'scenes.json': the scene list needs {\"scenes\": [\"scenes/Name.json\", ...]}");
    return paths;
  }
  for (size_t i = 0; i < j["scenes"].size(); ++i) {
    auto& e = j["scenes"][i];
    if (e.is_string()) paths.push_back(e.get<std::string>());
    else if (e.is_object() && e.contains("path") && e["path"].is_string()) paths.push_back(e["path"].get<std::string>());
    else errors.push_back("file 'scenes.json', entry " + std::to_string(i) + ": a path or {\"name\", \"path\"}");
  }
  if (paths.empty()) errors.push_back("file 'scenes.json': the list is empty (index 0 is the loader scene)");
  return paths;
}

/// The file's text read as JSON, or an absent tree when it is not valid (the file's reader reports why).
content::JsonTree readTree(const fs::path& file) {
  content::JsonTree tree;
  try {
    tree.parse(readContentText(file.string(), file.filename().string()));
  } catch (const ContentError&) {
  }
  return tree;
}

bool isTypedAsset(const fs::path& file) {
  const content::JsonTree tree = readTree(file);
  const content::JsonRef j = tree.root();
  // Invalid JSON gives false here, so such a file is sorted by its folder instead.
  return j.valid() && j.isObject() && j.has("type") && !j.has("objects");
}

}  // namespace

std::vector<std::string> checkContent(Runtime& rt, const std::string& contentDir) {
  std::vector<std::string> errors;
  std::error_code ec;
  if (!fs::is_directory(contentDir, ec)) return {"Content folder '" + contentDir + "' does not exist."};
  ContentLibrary lib(rt, contentDir);
  const fs::path root = fs::canonical(contentDir, ec);

  // A set, so a scene that is both listed and found by the walk under the same path is checked
  // once. A listed scene without a file stays in the set and is still read below.
  std::set<std::string> scenes;
  for (const std::string& p : sceneList(contentDir, errors)) scenes.insert(p);
  std::set<std::string> templates, jsonAssets;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory()) continue;
    // Relative with forward slashes on each platform, so the prefix tests below and the paths in
    // scenes.json compare equal.
    std::string rel = fs::path(it->path()).lexically_relative(root).generic_string();
    if (rel == "scenes.json" || it->path().extension() != ".json") continue;
    try {
      resolveContentPath(contentDir, rel);  // a symlink out is reported, never read
    } catch (const ContentError& e) {
      errors.push_back(e.what());
      continue;
    }
    // Assets may sit beside the scenes and templates that use them: a typed file is an asset anywhere.
    if (isTypedAsset(it->path())) jsonAssets.insert(rel);
    else if (rel.rfind("scenes/", 0) == 0) scenes.insert(rel);
    else if (rel.rfind("templates/", 0) == 0) templates.insert(rel);
    else jsonAssets.insert(rel);
  }
  for (const std::string& s : scenes) append(errors, validateDocument(rt, SceneDocument::read(contentDir, s), lib));
  for (const std::string& t : templates) {
    try {
      lib.loadTemplate(t);
    } catch (const ContentError& e) {
      // One ContentError can carry several messages, one per line; a text of two lines adds two
      // entries to the result.
      std::stringstream lines(e.what());
      for (std::string l; std::getline(lines, l);) errors.push_back(l);
    }
  }
  for (const std::string& a : jsonAssets) {
    try {
      const content::JsonTree tree = readTree(resolveContentPath(contentDir, a));
      const content::JsonRef j = tree.root();
      const content::JsonRef type = j.valid() && j.isObject() ? j.find("type") : content::JsonRef();
      const RecordType* rec = type.valid() && type.isString() ? types().findRecord(std::string(type.string())) : nullptr;
      // Valid JSON without a registered asset type stops here, as there is no type to load it as.
      if (!tree.empty() && (!rec || !rec->isAsset)) {
        errors.push_back("file '" + a + "': not an asset of a registered type ({\"type\": \"AssetType\", ...})");
        continue;
      }
      // A file that is not valid JSON is read as an asset so that its reader names the fault.
      lib.assets().load(a, rec ? rec->type : std::type_index(typeid(void)));
    } catch (const ContentError& e) {
      std::stringstream lines(e.what());
      for (std::string l; std::getline(lines, l);) errors.push_back(l);
    }
  }
  // Must run while lib is alive. templateHolder() makes a holder when none exists, so this also
  // works when no template was loaded.
  rt.destroyNow(lib.templateHolder());
  return errors;
}

std::vector<std::string> checkSceneText(Runtime& rt, const std::string& contentDir, const std::string& text,
                                        const std::string& path) {
  // A library of its own, so assets are read from disk as they are now, not as some earlier load cached them.
  ContentLibrary lib(rt, contentDir);
  // Here `path` serves to name the scene; its content comes from `text`, so unsaved edits can be
  // checked.
  std::vector<std::string> errors = validateDocument(rt, SceneDocument::parse(text, path), lib);
  rt.destroyNow(lib.templateHolder());
  return errors;
}

}  // namespace sky
