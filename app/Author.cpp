// `skytoss author`: loads a scene on an authoring host, runs a component's authoring command, writes it back.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "platform/store/DataDirLock.h"
#include "game/Game.h"
#include "platform/content/SceneFile.h"
#include "platform/content/SceneText.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/scene/SceneManager.h"

namespace skytoss {

namespace {

namespace fs = std::filesystem;

// Resetting is what the authoring view does on attach or reset; every component offers it.
constexpr const char* kResetCommand = "Reset";

struct SceneChoice {
  int index = -1;    // in the scene list, or -1 for a file outside it
  std::string path;  // relative to the content folder
};

// Tries the scene list first, then `wanted` as a path from the working directory, then as a path
// below the content folder. The first hit wins, and an empty result means that none of the three
// matched.
std::optional<SceneChoice> resolveScene(sky::SceneManager& scenes, const std::string& contentDir,
                                        const std::string& wanted) {
  if (const int index = scenes.indexOf(wanted); index >= 0) return SceneChoice{index, scenes.scenePath(index)};
  std::error_code ec;
  // Both the root and the candidate are made canonical because lexically_relative only compares
  // text. With root /g/content, the file /g/content/a/b gives a/b and is kept, while /g/other/b
  // gives ../other/b and is passed over.
  const fs::path root = fs::weakly_canonical(contentDir, ec);
  for (const fs::path& candidate : {fs::path(wanted), fs::path(contentDir) / wanted}) {
    if (!fs::is_regular_file(candidate, ec)) continue;
    const fs::path file = fs::weakly_canonical(candidate, ec);
    const fs::path rel = file.lexically_relative(root);
    // Only files of this content folder: the scene is written back there, and its references resolve there.
    if (rel.empty() || *rel.begin() == "..") continue;
    SceneChoice choice{-1, rel.generic_string()};
    // A scene named by its file path may still be in the list. Finding its index here makes
    // runAuthor load it by index, just as if it had been named the listed way.
    for (int i = 0; i < scenes.sceneCount(); ++i)
      if (fs::path(scenes.scenePath(i)).lexically_normal() == rel.lexically_normal()) choice.index = i;
    return choice;
  }
  return std::nullopt;
}

// Roots with scene id -1 are left out. The object lookup, the scene count and both writeScene
// calls go through here, so they agree on which objects belong to the scene.
std::vector<sky::SceneObject*> sceneRoots(sky::Runtime& rt) {
  std::vector<sky::SceneObject*> roots;
  for (sky::SceneObject* o : rt.rootObjects())
    if (o->sceneId() != -1) roots.push_back(o);
  return roots;
}

// "A/B/C" looks for a root named A and then for "B/C" below it. When several roots share the name,
// one without that child does not end the search. A path without a slash takes the first root of
// that name.
sky::SceneObject* findByPath(sky::Runtime& rt, const std::string& path) {
  const size_t slash = path.find('/');
  const std::string rootName = path.substr(0, slash);
  for (sky::SceneObject* root : sceneRoots(rt)) {
    if (root->name() != rootName) continue;
    if (slash == std::string::npos) return root;
    if (sky::Transform* t = root->transform().find(path.substr(slash + 1))) return &t->object();
  }
  return nullptr;
}

// Leaves out the object itself, and skips a destroyed child together with everything below it. Two
// children, one of which has a child of its own, give 1 + 2 = 3.
int countBelow(const sky::SceneObject& o) {
  int n = 0;
  for (sky::Transform* c : o.transform().children())
    if (!c->object().destroyed()) n += 1 + countBelow(c->object());
  return n;
}

int countScene(sky::Runtime& rt) {
  int n = 0;
  for (sky::SceneObject* root : sceneRoots(rt)) n += 1 + countBelow(*root);
  return n;
}

/// The components of `obj` with a parameterless registered method `name`.
std::vector<sky::Component*> componentsWith(const sky::SceneObject& obj, const std::string& name) {
  std::vector<sky::Component*> out;
  for (const auto& c : obj.allComponents()) {
    const sky::ComponentType* type = sky::types().findComponent(c->typeName());
    if (!type || !c->alive()) continue;
    // Methods that take a parameter do not count, because runAuthor calls the command without an
    // argument.
    if (const sky::MethodInfo* m = sky::types().findMethod(*type, name); m && m->param == sky::ParamKind::None)
      out.push_back(c.get());
  }
  return out;
}

// Each entry starts with a space, so the caller's message puts none after "it has:". Reset closes
// the list even when no method of that name is registered.
std::string commandsOf(const sky::SceneObject& obj) {
  std::string list;
  for (const auto& c : obj.allComponents()) {
    const sky::ComponentType* type = sky::types().findComponent(c->typeName());
    if (!type) continue;
    // Climbs from the component's type through its base types, so inherited commands are listed
    // too, under the name of the component's own type.
    for (const sky::ComponentType* t = type; t; t = t->baseName.empty() ? nullptr : sky::types().findComponent(t->baseName))
      for (const sky::MethodInfo& m : t->methods)
        if (m.param == sky::ParamKind::None) list += " " + std::string(c->typeName()) + "." + m.name;
  }
  return list + " " + kResetCommand;
}

}  // namespace

// Returns 2 when the scene, object or command cannot be found, 1 when the lock, the load, the
// command or the write fails, and 0 otherwise. The scene file is written only in the last step, so
// every earlier return leaves it as it was.
int runAuthor(const CommonOptions& common, const AuthorOptions& options) {
  registerAllTypes();
  sky::HostOptions hostOptions;
  hostOptions.dataDir = common.dataDir;
  hostOptions.contentDir = common.contentDir;
  hostOptions.seed = common.seed;
  hostOptions.authoring = true;
  // Authoring opens the player's store like the game: never beside a running copy of it.
  std::unique_ptr<sky::DataDirLock> lock;
  if (!lockDataDir(common, lock)) return 1;
  std::unique_ptr<sky::HeadlessHost> host;
  try {
    host = makeHeadlessGameHost(hostOptions);
  } catch (const sky::ContentError& e) {
    return contentFailure(e);
  }
  sky::Runtime& rt = host->runtime();
  rt.makeCurrent();
  sky::SceneManager& scenes = sky::SceneManager::current();

  const std::optional<SceneChoice> scene = resolveScene(scenes, common.contentDir, options.scene);
  if (!scene) {
    std::fprintf(stderr, "skytoss author: no scene '%s': it is neither in the scene list nor a file under '%s'.\n",
                 options.scene.c_str(), common.contentDir.c_str());
    return 2;
  }
  const fs::path file = fs::path(common.contentDir) / scene->path;
  // The file's text is kept for the whole run: it loads a scene outside the list, supplies the
  // scene's name, and is the text that the save patches.
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  try {
    if (scene->index >= 0) scenes.loadSceneNow(scene->index);
    else scenes.loadSceneFromText(text.str(), scene->path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skytoss author: cannot load '%s': %s\n", scene->path.c_str(), e.what());
    return 1;
  }
  const std::string name = sky::SceneDocument::parse(text.str(), scene->path).name();
  // What the writer says of the scene as read: the save changes only what differs from it.
  const std::string baseline = sky::writeScene(sceneRoots(rt), &scenes.content(), name);
  // The authoring view shows the scene once before anyone picks a command (routes cache themselves there).
  host->step();

  sky::SceneObject* target = findByPath(rt, options.object);
  if (!target) {
    std::fprintf(stderr, "skytoss author: no object '%s' in '%s'.\n", options.object.c_str(), scene->path.c_str());
    return 2;
  }
  // Counted after that first frame, so the printed before and after figures differ only by what
  // the command did.
  const int before = countBelow(*target);
  const int sceneBefore = countScene(rt);
  std::vector<sky::Component*> runOn = componentsWith(*target, options.command);
  // A registered method named Reset wins over the built-in one, which is used only when no
  // component of the object has such a method.
  const bool reset = runOn.empty() && options.command == kResetCommand;
  if (runOn.empty() && !reset) {
    std::fprintf(stderr, "skytoss author: object '%s' has no command '%s'; it has:%s\n", options.object.c_str(),
                 options.command.c_str(), commandsOf(*target).c_str());
    return 2;
  }
  if (reset)
    for (const auto& c : target->allComponents())
      if (c.get() != &target->transform()) runOn.push_back(c.get());

  std::string ran;
  // The list was completed before the first call, so a component added by a command is not run
  // itself.
  for (sky::Component* c : runOn) {
    const std::string who = c->describe();
    try {
      if (reset) c->onAuthoringReset();
      else sky::callMethod(*c, options.command);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "skytoss author: %s %s failed: %s\n", who.c_str(), options.command.c_str(), e.what());
      return 1;
    }
    ran += (ran.empty() ? "" : ", ") + std::string(c->typeName());
  }
  rt.runEndOfFrame();  // destructions requested during the command complete here
  std::printf("%s %s on '%s' in '%s': %d object(s) below it before, %d after; %d in the scene before, %d after.\n",
              ran.c_str(), options.command.c_str(), options.object.c_str(), scene->path.c_str(), before,
              countBelow(*target), sceneBefore, countScene(rt));

  if (!options.save) {
    std::printf("Not saved; pass --save to write the scene back.\n");
    return 0;
  }
  try {
    // Written by the same writer, with the same name and choice of roots as the baseline, so the
    // two texts differ by what happened to the scene and not by the way it is laid out.
    const std::string out = sky::writeScene(sceneRoots(rt), &scenes.content(), name);
    sky::writeFileAtomically(file.string(), sky::patchSceneText(text.str(), baseline, out));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skytoss author: cannot write '%s': %s\n", file.string().c_str(), e.what());
    return 1;
  }
  std::printf("Saved '%s'.\n", file.string().c_str());
  return 0;
}

}  // namespace skytoss
