/*
 * Keeps one scene alive as objects in a headless authoring host while its history, saved state and
 * suspended copy are all held as text. A change alters the live objects, gets missing ids filled
 * in, is written out as text and is compared with the text from before; only a difference becomes
 * a history step. Going back means loading such a text again, so ids rather than object pointers
 * carry identity across undo, reload and resume. Saving patches the file's last known text with
 * the difference between the baseline and the current text, so those two strings must be replaced
 * together.
 */
#include "editor/document/SceneSession.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "game/Game.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ContentCheck.h"
#include "platform/content/SceneFile.h"
#include "platform/content/SceneText.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"

namespace skytoss::editor {

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& file) {
  // Binary mode keeps line endings as they are, because changedOnDisk() compares these bytes with
  // fileText_ exactly.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw sky::ContentError("Cannot read '" + file.string() + "'.");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Adds parents before their children. A destroyed child is skipped together with everything below
// it.
void collect(sky::SceneObject& o, std::vector<sky::SceneObject*>& out) {
  out.push_back(&o);
  for (sky::Transform* c : o.transform().children())
    if (!c->object().destroyed()) collect(c->object(), out);
}

}  // namespace

SceneSession::SceneSession(SessionOptions options) : options_(std::move(options)) { makeHost(); }

SceneSession::~SceneSession() = default;

void SceneSession::makeHost() {
  sky::HostOptions o;
  o.authoring = true;
  o.contentDir = options_.contentDir;
  o.dataDir = options_.dataDir;
  o.seed = options_.seed;
  // The old host ends before the new one is built, since two would share the class-wide scene
  // singletons.
  host_.reset();
  host_ = makeHeadlessGameHost(o, options_.surface);
  host_->runtime().makeCurrent();
  // The authoring view orbits the whole scene across the viewport; the game's portrait strip is for play.
  if (sky::Renderer* r = host_->runtime().service<sky::Renderer>()) r->setWidestAspect(0);
}

void SceneSession::open(const std::string& scene) {
  if (!host_) throw sky::ContentError("The scene is put away while the game plays.");
  std::string rel = scene;
  sky::SceneManager& scenes = sky::SceneManager::current();
  // A name from the scene list becomes its path; when indexOf gives a negative number, the
  // argument itself is taken as the path.
  if (const int i = scenes.indexOf(scene); i >= 0) rel = scenes.scenePath(i);
  const std::string resolved = sky::resolveContentPath(options_.contentDir, rel);
  const std::string text = readFile(resolved);
  const std::string name = sky::SceneDocument::parse(text, rel).name();
  const std::string oldName = sceneName_;
  sceneName_ = name;
  try {
    loadText(text, rel);  // its errors name the file being opened, not the one open before
  } catch (...) {
    sceneName_ = oldName;
    throw;
  }
  // Session state is replaced only from here on, after the load succeeded. Normalizing turns
  // "a/./b" into "a/b".
  path_ = fs::path(rel).lexically_normal().generic_string();
  editing_ = false;
  fileText_ = text;
  undo_.clear();
  redo_.clear();
  assignIds();
  // Taken after assignIds(), so ids filled in at opening belong to the baseline and do not count
  // as edits.
  baseline_ = this->text();
  savedRevision_ = revision_ = ++nextRevision_;
}

// Call this after the change but before revision_ moves: the step pairs the old text with the old
// revision. Numbers are not reused. If a scene opens at 1 and an edit makes it 2, undo returns to
// 1, which equals savedRevision_ and is clean; the next edit gets 3, not 2, so it cannot be
// mistaken for the state that was dropped.
void SceneSession::recorded(const std::string& label, std::string before) {
  undo_.push_back({label, std::move(before), revision_});
  redo_.clear();
  revision_ = ++nextRevision_;
}

void SceneSession::loadText(const std::string& text, const std::string& label) {
  host_->runtime().makeCurrent();
  sky::SceneManager::current().loadSceneFromText(text, !label.empty() ? label : path_.empty() ? "scene" : path_);
  host_->runtime().runEndOfFrame();
}

// Roots with scene id -1 are left out, which also keeps them out of text(), find() and
// assignIds().
std::vector<sky::SceneObject*> SceneSession::roots() const {
  std::vector<sky::SceneObject*> out;
  if (!host_) return out;
  for (sky::SceneObject* o : host_->runtime().rootObjects())
    if (o->sceneId() != -1 && !o->destroyed()) out.push_back(o);
  return out;
}

sky::SceneObject* SceneSession::find(const std::string& id) const {
  if (id.empty()) return nullptr;
  std::vector<sky::SceneObject*> all;
  for (sky::SceneObject* r : roots()) collect(*r, all);
  for (sky::SceneObject* o : all)
    if (o->id() == id) return o;
  return nullptr;
}

// While suspended this gives the kept text, so save(), check() and textToSave() work without a
// host.
std::string SceneSession::text() const {
  if (!host_) return suspendedText_;
  return sky::writeScene(roots(), &sky::SceneManager::current().content(), sceneName_);
}

// The first object in hierarchy order keeps a shared id and later ones are renamed. All existing
// ids are gathered before any is made up, so a new one cannot clash with an object further on.
// With ids "obj1", "obj1" and "" and nextId_ at 1, the second object tries obj1, finds it used and
// takes obj2; the third takes obj3.
void SceneSession::assignIds() {
  if (!host_) return;
  std::vector<sky::SceneObject*> all;
  for (sky::SceneObject* r : roots()) collect(*r, all);
  std::unordered_set<std::string> used;
  for (sky::SceneObject* o : all) {
    // Two objects with one id (a duplicate keeps its source's) would be one object to the file.
    if (!o->id().empty() && !used.insert(o->id()).second) o->setId("");
  }
  for (sky::SceneObject* o : all) {
    if (!o->id().empty()) continue;
    std::string id;
    do id = "obj" + std::to_string(nextId_++);
    while (used.count(id));
    used.insert(id);
    o->setId(id);
  }
}

bool SceneSession::edit(const std::string& label, const std::function<void()>& change) {
  if (!host_) throw sky::ContentError("The scene is put away while the game plays.");
  const std::string before = text();
  host_->runtime().makeCurrent();
  try {
    change();
    host_->runtime().runEndOfFrame();  // destructions the change asked for happen now
  } catch (...) {
    loadText(before);
    throw;
  }
  // Has to precede the text below, so that the recorded states contain the ids of new objects.
  assignIds();
  const std::string after = text();
  // A change that leaves the text equal keeps the redo steps and the revision as they were.
  if (after == before) return false;
  recorded(label, before);
  return true;
}

void SceneSession::beginEdit() {
  if (editing_ || !host_) return;
  editBefore_ = text();
  editing_ = true;
}

bool SceneSession::commitEdit(const std::string& label) {
  if (!editing_) return false;
  editing_ = false;
  host_->runtime().runEndOfFrame();
  assignIds();
  if (text() == editBefore_) return false;
  recorded(label, std::move(editBefore_));
  return true;
}

void SceneSession::cancelEdit() {
  if (!editing_) return;
  editing_ = false;
  loadText(editBefore_);
}

std::string SceneSession::undoLabel() const { return undo_.empty() ? std::string() : undo_.back().label; }
std::string SceneSession::redoLabel() const { return redo_.empty() ? std::string() : redo_.back().label; }

bool SceneSession::undo() {
  if (undo_.empty() || !host_) return false;
  Step s = std::move(undo_.back());
  undo_.pop_back();
  // The current text and revision go to the other stack before loadText() and the assignment below
  // replace them; redo() mirrors this.
  redo_.push_back({s.label, text(), revision_});
  loadText(s.text);
  revision_ = s.revision;
  return true;
}

bool SceneSession::redo() {
  if (redo_.empty() || !host_) return false;
  Step s = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back({s.label, text(), revision_});
  loadText(s.text);
  revision_ = s.revision;
  return true;
}

// An open beginEdit() counts as dirty because the revision moves only at commit.
bool SceneSession::dirty() const { return isOpen() && (revision_ != savedRevision_ || editing_); }

std::string SceneSession::textToSave() const { return sky::patchSceneText(fileText_, baseline_, text()); }

std::string SceneSession::diskText() const {
  try {
    return readFile(sky::resolveContentPath(options_.contentDir, path_));
  } catch (const std::exception&) {
    return {};
  }
}

SaveResult SceneSession::save(SaveOptions how) {
  SaveResult r;
  if (!isOpen()) {
    r.error = "No scene is open.";
    return r;
  }
  const std::string file = sky::resolveContentPath(options_.contentDir, path_);
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  constexpr fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // Refused only when no write bit is set at all: 0444 & 0222 is 0, while 0644 & 0222 leaves 0200
  // and passes. Neither force nor keepMine overrides this.
  if (!ec && fs::exists(st) && (st.permissions() & writable) == fs::perms::none) {
    // Replacing it would take away the mode its owner gave it.
    r.error = "'" + path_ + "' is read-only; it was not saved.";
    return r;
  }
  if (!how.keepMine && changedOnDisk()) {
    r.changedOnDisk = true;
    return r;
  }
  const std::string current = text();
  // The patch starts from fileText_, not from what is on disk now, so with keepMine the other
  // side's changes are overwritten rather than merged.
  const std::string out = sky::patchSceneText(fileText_, baseline_, current);
  {
    sky::Runtime scratch;  // the check's objects never touch the scene being edited
    r.checkErrors = sky::checkSceneText(scratch, options_.contentDir, out, path_);
  }
  // Makes the scene's own runtime current again after the scratch one, ahead of every return
  // below.
  if (host_) host_->runtime().makeCurrent();
  if (!r.checkErrors.empty() && !how.force) return r;
  try {
    sky::writeFileAtomically(file, out);
  } catch (const std::exception& e) {
    r.error = e.what();
    return r;
  }
  // Reached only once the write succeeded; after a failure the old pair and savedRevision_ stay,
  // and the scene remains dirty.
  fileText_ = out;
  baseline_ = current;
  savedRevision_ = revision_;
  r.saved = true;
  return r;
}

std::vector<std::string> SceneSession::check() const {
  const std::string t = text();
  std::vector<std::string> errors;
  {
    sky::Runtime scratch;
    errors = sky::checkSceneText(scratch, options_.contentDir, t, path_);
  }
  if (host_) host_->runtime().makeCurrent();
  return errors;
}

bool SceneSession::changedOnDisk() const {
  if (!isOpen()) return false;
  try {
    return readFile(sky::resolveContentPath(options_.contentDir, path_)) != fileText_;
  } catch (const std::exception&) {
    // A file that is missing or unreadable counts as changed, so a plain save stops instead of
    // recreating it.
    return true;
  }
}

void SceneSession::reload() {
  if (!isOpen() || !host_) return;
  const std::string before = text();
  const std::string fresh = readFile(sky::resolveContentPath(options_.contentDir, path_));
  sceneName_ = sky::SceneDocument::parse(fresh, path_).name();
  loadText(fresh);
  fileText_ = fresh;
  assignIds();
  baseline_ = text();
  // Recorded before savedRevision_ is set, so the reloaded state is clean and undoing the reload
  // makes the scene dirty again.
  if (baseline_ != before) recorded("Reload from disk", before);
  savedRevision_ = revision_;
}

void SceneSession::replaceText(const std::string& label, const std::string& replacement) {
  if (!host_) throw sky::ContentError("The scene is put away while the game plays.");
  const std::string before = text();
  try {
    loadText(replacement);
  } catch (...) {
    loadText(before);
    throw;
  }
  assignIds();
  // fileText_, baseline_ and savedRevision_ are left alone, so a later save still patches against
  // the file as last read or written.
  if (text() != before) recorded(label, before);
}

void SceneSession::suspend() {
  if (!host_) return;
  // Must come before the reset, since text() returns suspendedText_ once the host is gone.
  suspendedText_ = text();
  host_.reset();
}

// The history and revisions outlive the host, so undo and dirty() carry on as before. Objects are
// new ones, so pointers from before suspend() are no longer valid.
void SceneSession::resume() {
  if (host_) return;
  makeHost();
  if (isOpen()) {
    try {
      loadText(suspendedText_);
    } catch (...) {
      host_.reset();  // still put away, with its text: nothing of the scene is lost
      throw;
    }
  }
  suspendedText_.clear();
}

}  // namespace skytoss::editor
