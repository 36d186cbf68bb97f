// SceneManager: the scene list, loading scenes now, at the end of the frame or asynchronously.
#pragma once
#include <future>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/content/ContentLibrary.h"
#include "platform/core/FrameSystem.h"
#include "platform/core/Service.h"

namespace sky {

class Runtime;
class SceneDocument;

/// The state of an asynchronous scene load; poll done() once per frame.
class SceneLoadProgress {
 public:
  /// True once the scene's objects exist, or once the load failed.
  bool done() const { return done_; }
  /// True when the load failed; the previous scene stayed and error() says why.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  /// 0 while reading, 0.9 once parsed, 1 when done (the usual shape of a loading bar).
  float progress() const { return done_ ? 1.0f : parsed_ ? 0.9f : 0.0f; }
  int sceneIndex() const { return index_; }

 private:
  friend class SceneManager;
  int index_ = -1;
  bool parsed_ = false;
  bool done_ = false;
  std::string error_;
};

/// The scenes of one runtime: the list in content/scenes.json (index 0 the loader scene) and loading.
/// Every load replaces all loaded scenes except the objects kept across scene loads.
class SceneManager : public FrameSystem, public Service<SceneManager> {
 public:
  /// The manager of `rt`'s scenes, reading `contentDir`/scenes.json when it exists.
  SceneManager(Runtime& rt, std::string contentDir);
  ~SceneManager() override;

  ContentLibrary& content() { return content_; }
  Runtime& runtime() const { return *runtime_; }

  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  /// Name of a listed scene (the file's stem unless the list names it); IndexOutOfRangeError outside the list.
  const std::string& sceneName(int index) const;
  const std::string& scenePath(int index) const;
  /// Index of a listed scene by name, or -1.
  int indexOf(const std::string& name) const;
  /// Index of the scene loaded last; -1 before the first load or for a scene loaded from text.
  int activeSceneIndex() const { return active_; }

  /// Loads the listed scene at the end of the current frame (a later request in the same frame wins).
  void loadScene(int index);
  /// Same, by name; MissingKeyError when the list has no such scene.
  void loadScene(const std::string& name);
  /// Reads and parses the scene on a worker thread; its objects are created at a later frame's end.
  std::shared_ptr<const SceneLoadProgress> loadSceneAsync(int index);
  /// With true, an asynchronous load always completes at the end of the frame that requested it (the
  /// reader still runs on its worker thread meanwhile), so a run does not depend on how fast files
  /// are read: simulations that must repeat exactly. Default false: a load completes when it is ready.
  void setAsyncLoadsFinishInFrame(bool on) { asyncFinishesInFrame_ = on; }
  /// Loads the listed scene at once (start-up, tools). ContentError when it has errors; the previous
  /// scene then stays.
  void loadSceneNow(int index);
  /// Loads a scene given as JSON text at once, replacing the loaded scenes (test fixtures).
  void loadSceneFromText(const std::string& json, const std::string& label = "<text>");
  /// From now on, loads of the listed scene at `index` read `json` instead of its file (the editor plays
  /// a scene with its unsaved edits through the loader).
  void substituteScene(int index, std::string json);
  /// The loaded scene's objects as scene JSON.
  std::string writeLoadedScene() const;

  void endOfFrame() override;

  /// Asynchronous loads completed so far (replays record the frames at which this grows).
  uint64_t asyncLoadsCompleted() const { return asyncCompleted_; }
  /// Replays: while held, an asynchronous load completes only at the end of a frame for which
  /// completeAsyncLoadThisFrame() was called, waiting for its reading to finish if need be.
  void holdAsyncLoads(bool hold) { holdAsync_ = hold; }
  void completeAsyncLoadThisFrame() { releaseAsync_ = true; }

 private:
  struct Async;
  void readSceneList();
  void checkIndex(int index) const;
  // The scene at `index` as read from its file, or the text standing in for it.
  SceneDocument documentOf(int index) const;
  // `betweenPhases`: called by the frame's end, where no component code is on the stack.
  void replaceWith(const SceneDocument& doc, int index, bool betweenPhases = false);

  Runtime* runtime_;
  ContentLibrary content_;
  std::vector<std::string> names_;
  std::vector<std::string> scenes_;
  std::map<int, std::string> substitutes_;
  int active_ = -1;
  int pending_ = -1;
  bool asyncFinishesInFrame_ = false;
  std::unique_ptr<Async> async_;
  uint64_t asyncCompleted_ = 0;
  bool holdAsync_ = false;
  bool releaseAsync_ = false;
  // The digest of each file's text the last time its objects were made without an error.
  std::unordered_map<std::string, uint64_t> builtCleanly_;
};

/// The current runtime's scene manager.
SceneManager& scenes();

}  // namespace sky
