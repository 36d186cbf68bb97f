// Scene and template files: parse (any thread), create the objects (main thread), write back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sky {

class ContentLibrary;
class Runtime;
class SceneObject;
class Transform;

/// A scene or template file read and parsed, its objects not yet created. Reading and parsing touch
/// no runtime state, so they may run on a worker thread.
class SceneDocument {
 public:
  /// Parses JSON text; `file` names it in messages. Never throws: a bad file holds its error.
  static SceneDocument parse(const std::string& text, std::string file);
  /// Reads and parses a file under the content root (the path is checked to stay inside it).
  static SceneDocument read(const std::string& contentDir, const std::string& path);

  SceneDocument();
  ~SceneDocument();
  SceneDocument(SceneDocument&&) noexcept;
  SceneDocument& operator=(SceneDocument&&) noexcept;

  const std::string& file() const;
  /// Empty when the file was read and is valid JSON.
  const std::string& error() const;
  /// The "name" the file gives, or empty.
  std::string name() const;
  /// A hash of the text read: two documents with the same file and digest build the same objects.
  uint64_t digest() const;

  struct Data;
  const Data& data() const { return *data_; }

 private:
  std::unique_ptr<Data> data_;
};

/// How a document's objects are created.
struct CreateOptions {
  int sceneId = 0;                  ///< scene id of the new objects
  Transform* rootParent = nullptr;  ///< parent of the file's root objects (the template holder)
  bool validateOnly = false;        ///< report errors and create nothing (non-JSON assets are not loaded)
};

/// Creates every object of the document inside one batch, so all created hooks run before any first-frame
/// hook; objects start inactive and take their authored active flags at the end. On any error nothing is
/// left behind and ContentError lists every error, each naming file, object, component and field.
/// Returns the root objects in file order.
std::vector<SceneObject*> createObjects(Runtime& rt, const SceneDocument& doc, ContentLibrary& lib,
                                        const CreateOptions& options = {});

/// Every error createObjects would raise, one message each; creates nothing that stays.
std::vector<std::string> validateDocument(Runtime& rt, const SceneDocument& doc, ContentLibrary& lib);

/// Scene JSON of the given root objects and everything below them; `name` becomes the scene's name.
/// References to objects outside them are written as null, to template roots as {"template": path}.
std::string writeScene(const std::vector<SceneObject*>& roots, const ContentLibrary* lib = nullptr,
                       const std::string& name = "");

}  // namespace sky
