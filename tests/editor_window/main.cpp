// The editor window tests' program. With --unsaved-editor it is instead an editor left with unsaved edits
// that runs until it is killed: the recovery test kills it as a crash would and starts another editor.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/Editor.h"
#include "editor/Recovery.h"
#include "editor/document/SceneSession.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace {

sky::SceneObject* named(skytoss::editor::SceneSession& s, const std::string& name) {
  std::vector<sky::SceneObject*> todo = s.roots();
  while (!todo.empty()) {
    sky::SceneObject* o = todo.back();
    todo.pop_back();
    if (o->name() == name) return o;
    for (sky::Transform* c : o->transform().children()) todo.push_back(&c->object());
  }
  return nullptr;
}

/// Opens `scene`, renames "Ground" to "Kept Floor", writes `ready` once the recovery file holds the edit,
/// and runs on for at most a minute. Exit 3 when the edit never reached the recovery file.
int unsavedEditor(const std::string& content, const std::string& data, const std::string& recovery,
                  const std::string& scene, const std::string& ready) {
  skytoss::editor::EditorOptions o;
  o.contentDir = content, o.dataDir = data, o.recoveryDir = recovery, o.scene = scene, o.vsync = false;
  skytoss::editor::Editor editor(o);
  editor.frame();
  sky::SceneObject* ground = named(editor.session(), "Ground");
  if (!ground) return 4;
  editor.session().edit("Rename Ground", [&] { ground->setName("Kept Floor"); });
  const std::string file = skytoss::editor::RecoveryFiles(recovery).fileFor(content, editor.session().path());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool told = false;
  while (std::chrono::steady_clock::now() < until) {
    editor.frame();
    if (told) continue;
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (ss.str().find("Kept Floor") != std::string::npos) {
      std::ofstream(ready) << "ready\n";
      told = true;
    }
  }
  return told ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "--unsaved-editor") == 0)
    return unsavedEditor(argv[2], argv[3], argv[4], argv[5], argv[6]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
