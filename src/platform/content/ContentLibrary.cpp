/*
 * Loads template files of one content root on demand and keeps their root objects for reuse under
 * a single inactive holder. The library registers itself with its runtime on construction and
 * withdraws on destruction, which is how the free loadTemplate() finds it. Two maps, path to root
 * and root to path, are filled together.
 */
#include "platform/content/ContentLibrary.h"

#include "platform/content/SceneFile.h"
#include "platform/core/Runtime.h"

namespace sky {

// assets_ is built from the member contentDir_, since the parameter has been moved from; this
// relies on contentDir_ being declared before assets_.
ContentLibrary::ContentLibrary(Runtime& rt, std::string contentDir)
    : runtime_(&rt), contentDir_(std::move(contentDir)), assets_(contentDir_) {
  rt.provide(*this);
}

ContentLibrary::~ContentLibrary() { runtime_->withdraw(*this); }

SceneObject& ContentLibrary::templateHolder() {
  if (SceneObject* h = holder_.tryGet(); h && !h->destroyed()) return *h;
  // The holder is created with scene -1, then the previous creation scene is put back so that
  // later objects go where the caller expects.
  const int scene = runtime_->creationScene();
  runtime_->setCreationScene(-1);
  SceneObject& h = runtime_->createObject("Templates");
  runtime_->setCreationScene(scene);
  h.setActive(false);
  runtime_->keepAcrossSceneLoads(h);
  holder_ = Ref<SceneObject>(h);
  return h;
}

SceneObject& ContentLibrary::loadTemplate(const std::string& path) {
  if (auto it = templates_.find(path); it != templates_.end()) {
    // A cached root may have been destroyed since; both map entries are then dropped and the file
    // is read again.
    if (SceneObject* t = it->second.tryGet(); t && !t->destroyed()) return *t;
    templatePaths_.erase(it->second.rawPointer());
    templates_.erase(it);
  }
  SceneDocument doc = SceneDocument::read(contentDir_, path);
  CreateOptions o;
  o.sceneId = -1;
  o.rootParent = &templateHolder().transform();
  std::vector<SceneObject*> roots = createObjects(*runtime_, doc, *this, o);
  if (roots.size() != 1) {
    // The roots are destroyed before throwing and nothing was cached, so a later call reads the
    // file afresh.
    for (SceneObject* r : roots) runtime_->destroyNow(*r);
    throw ContentError("file '" + path + "': a template file needs exactly one root object, it has " +
                       std::to_string(roots.size()) + ".");
  }
  templates_[path] = Ref<SceneObject>(*roots[0]);
  templatePaths_[roots[0]] = path;
  return *roots[0];
}

std::string ContentLibrary::templatePathOf(const SceneObject& obj) const {
  auto it = templatePaths_.find(&obj);
  if (it == templatePaths_.end()) return {};
  // The address may have been reused by a later object; only a live template root counts.
  auto t = templates_.find(it->second);
  return t != templates_.end() && t->second.tryGet() == &obj ? it->second : std::string();
}

SceneObject& loadTemplate(const std::string& path) {
  auto* lib = Runtime::current().service<ContentLibrary>();
  if (!lib) throw MissingObjectError("No content library is running to load the template '" + path + "'.");
  return lib->loadTemplate(path);
}

}  // namespace sky
