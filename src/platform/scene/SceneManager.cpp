/*
 * Keeps the list of scenes read from scenes.json and swaps the loaded scene for another. Loads
 * differ only in when they get there: the immediate ones call replaceWith at once, a plain request
 * leaves its index in pending_, and an asynchronous one leaves a future in async_. endOfFrame
 * picks up pending_ first and async_ second, so when both fall in one frame the asynchronous scene
 * is the one that stays. Immediate loads throw their errors to the caller, while endOfFrame logs
 * them.
 */
#include "platform/scene/SceneManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "JsonParseInternal.h"
#include "platform/content/SceneFile.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace sky {

namespace {
// A page has no threads: there the document is read at the end of the frame after the request, and its
// objects are made at the end of the frame after that, so the load still proceeds in steps.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr std::launch kReadPolicy = std::launch::deferred;
#else
constexpr std::launch kReadPolicy = std::launch::async;
#endif
}  // namespace

struct SceneManager::Async {
  int index;
  std::shared_ptr<SceneLoadProgress> progress;
  std::future<SceneDocument> document;
};

SceneManager& scenes() { return SceneManager::current(); }

SceneManager::SceneManager(Runtime& rt, std::string contentDir)
    : runtime_(&rt), content_(rt, contentDir.empty() ? std::string("content") : std::move(contentDir)) {
  readSceneList();
}

SceneManager::~SceneManager() {
  if (async_ && async_->document.valid()) async_->document.wait();
}

void SceneManager::readSceneList() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(fs::path(content_.contentDir()) / "scenes.json", ec)) return;
  const std::string file = resolveContentPath(content_.contentDir(), "scenes.json");
  const auto j = content::parseJson<nlohmann::ordered_json>(readContentText(file, "scenes.json"), "file 'scenes.json'");
  auto bad = [](const std::string& why) { throw ContentError("file 'scenes.json': " + why); };
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    bad("the scene list needs {\"scenes\": [\"scenes/Name.json\", ...]}");
  for (auto& e : j.at("scenes")) {
    std::string path, name;
    if (e.is_string()) {
      path = e.get<std::string>();
    } else if (e.is_object() && e.contains("path") && e["path"].is_string()) {
      path = e["path"].get<std::string>();
      if (e.contains("name") && e["name"].is_string()) name = e["name"].get<std::string>();
    } else {
      bad("each scene entry is a path or {\"name\", \"path\"}");
    }
    if (name.empty()) name = fs::path(path).stem().string();
    // The two vectors run in parallel: one index serves both, and "scenes/Cave.json" without a
    // name is listed as "Cave".
    scenes_.push_back(path);
    names_.push_back(name);
  }
}

void SceneManager::checkIndex(int index) const {
  if (index < 0 || index >= sceneCount()) {
    std::string why = std::to_string(sceneCount()) + " scenes";
    if (scenes_.empty()) why += ": the content folder '" + content_.contentDir() + "' has no scenes.json";
    throw IndexOutOfRangeError("Scene index " + std::to_string(index) + " is outside the scene list (" + why + ").");
  }
}

const std::string& SceneManager::sceneName(int index) const {
  checkIndex(index);
  return names_[static_cast<size_t>(index)];
}

const std::string& SceneManager::scenePath(int index) const {
  checkIndex(index);
  return scenes_[static_cast<size_t>(index)];
}

int SceneManager::indexOf(const std::string& name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

void SceneManager::loadScene(int index) {
  // Checked here so that a bad index throws at the caller instead of ending as a log line at the
  // frame's end.
  checkIndex(index);
  pending_ = index;
}

void SceneManager::loadScene(const std::string& name) {
  int i = indexOf(name);
  if (i < 0) throw MissingKeyError("The scene list has no scene named '" + name + "'.");
  loadScene(i);
}

std::shared_ptr<const SceneLoadProgress> SceneManager::loadSceneAsync(int index) {
  checkIndex(index);
  auto progress = std::make_shared<SceneLoadProgress>();
  progress->index_ = index;
  if (async_) {
    // A later request replaces an earlier one still in flight.
    async_->document.wait();
    // The replaced document is never built: its holder sees a failed, finished load, and
    // asyncCompleted_ does not count it.
    async_->progress->error_ = "replaced by a later scene load";
    async_->progress->done_ = true;
  }
  async_ = std::make_unique<Async>();
  async_->index = index;
  async_->progress = progress;
  // The reader gets copies of the text or of the folder and path, so it shares nothing with the
  // manager, and a later substituteScene does not alter a read already requested.
  if (auto sub = substitutes_.find(index); sub != substitutes_.end())
    async_->document = std::async(kReadPolicy, [text = sub->second, path = scenePath(index)] {
      return SceneDocument::parse(text, path);
    });
  else
    async_->document = std::async(kReadPolicy, [dir = content_.contentDir(), path = scenePath(index)] {
      return SceneDocument::read(dir, path);
    });
  return progress;
}

void SceneManager::replaceWith(const SceneDocument& doc, int index, bool betweenPhases) {
  Runtime& rt = *runtime_;
  // Roots with scene id -1 are the ones kept across loads. The list is taken before anything new
  // is made, so the new scene's objects are never in it.
  std::vector<SceneObject*> old;
  for (SceneObject* o : rt.rootObjects())
    if (o->sceneId() != -1) old.push_back(o);
  CreateOptions options;
  // A scene from text comes with index -1 but gets scene id 0, because -1 would mark its objects
  // as kept and the next load would pass them over.
  options.sceneId = index >= 0 ? index : 0;
  auto destroyOld = [&] {
    for (SceneObject* o : old)
      if (o->alive() && !o->destroyed() && o->sceneId() != -1) rt.destroyNow(*o);
  };
  // A document that has built without an error before builds the same again, so the old scene can go
  // first and the new one reuse its memory: never two scenes alive at once. Any other document is
  // built before the old scene goes, so that a failed load leaves the old scene in place.
  const auto known = builtCleanly_.find(doc.file());
  const bool goesFirst =
      betweenPhases && doc.error().empty() && known != builtCleanly_.end() && known->second == doc.digest();
  if (goesFirst) {
    destroyOld();
    rt.releaseDestroyed();
  }
  // The outer batch holds the new scene's hooks until the old scene is gone.
  rt.beginBatch();
  try {
    createObjects(rt, doc, content_, options);
  } catch (...) {
    // Forgetting the digest makes the next load of this file build before it destroys; the batch
    // must be closed on this path too.
    builtCleanly_.erase(doc.file());
    rt.endBatch();
    throw;
  }
  builtCleanly_[doc.file()] = doc.digest();
  if (!goesFirst) destroyOld();
  // Set before the batch ends, so the hooks it releases already see the new scene as the active
  // one.
  rt.setCreationScene(options.sceneId);
  active_ = index;
  rt.endBatch();
}

SceneDocument SceneManager::documentOf(int index) const {
  if (auto sub = substitutes_.find(index); sub != substitutes_.end())
    return SceneDocument::parse(sub->second, scenePath(index));
  return SceneDocument::read(content_.contentDir(), scenePath(index));
}

void SceneManager::loadSceneNow(int index) {
  checkIndex(index);
  replaceWith(documentOf(index), index);
}

void SceneManager::substituteScene(int index, std::string json) {
  checkIndex(index);
  substitutes_[index] = std::move(json);
}

void SceneManager::loadSceneFromText(const std::string& json, const std::string& label) {
  replaceWith(SceneDocument::parse(json, label), -1);
}

std::string SceneManager::writeLoadedScene() const {
  std::vector<SceneObject*> roots;
  for (SceneObject* o : runtime_->rootObjects())
    if (o->sceneId() != -1) roots.push_back(o);
  return writeScene(roots, &content_, active_ >= 0 ? names_[static_cast<size_t>(active_)] : std::string());
}

void SceneManager::endOfFrame() {
  if (pending_ >= 0) {
    int index = pending_;
    // Cleared before loading, so that a loadScene made by the new scene's hooks survives until the
    // next frame's end.
    pending_ = -1;
    try {
      checkIndex(index);
      replaceWith(documentOf(index), index, true);
    } catch (const std::exception& e) {
      Log::error("Scene " + std::to_string(index) + " did not load, the previous scene stays: " + e.what());
    }
  }
  // Taken and cleared at each frame's end, even with no load in flight, so a release does not
  // carry over to a later frame.
  const bool release = releaseAsync_;
  releaseAsync_ = false;
  bool complete = false;
  if (async_ && holdAsync_) {
    complete = release;
    if (complete) async_->document.wait();
  } else if (async_ && asyncFinishesInFrame_) {
    async_->document.wait();
    complete = true;
  } else if (async_) {
    // A zero wait only polls. After a deferred read has run, status still says deferred, so
    // complete stays false until the next frame finds it ready.
    const std::future_status status = async_->document.wait_for(std::chrono::seconds(0));
    if (status == std::future_status::deferred) async_->document.wait();  // runs the read now; the objects come next frame
    complete = status == std::future_status::ready;
  }
  if (complete) {
    ++asyncCompleted_;
    // Moved out first, so that a loadSceneAsync called by the new scene's hooks finds no load in
    // flight and starts its own.
    std::unique_ptr<Async> a = std::move(async_);
    a->progress->parsed_ = true;
    try {
      // get() rethrows what the reader threw, so reading errors and building errors end in the
      // same handler.
      replaceWith(a->document.get(), a->index, true);
    } catch (const std::exception& e) {
      a->progress->error_ = e.what();
      Log::error("Scene " + std::to_string(a->index) + " did not load, the previous scene stays: " + e.what());
    }
    a->progress->done_ = true;
  }
}

}  // namespace sky
