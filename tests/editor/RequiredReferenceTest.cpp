// A reference a component cannot work without: the check names it once its target is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/document/SceneSession.h"
#include "game/Game.h"
#include "platform/content/ContentCheck.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using skytoss::editor::SceneSession;
using skytoss::editor::SessionOptions;

// True when one single error holds all the parts as plain substrings, so parts spread over several
// errors do not count as a match. The order of the parts and the words between them are free. With
// no errors the answer is false, whatever the parts.
bool anyNames(const std::vector<std::string>& errors, const std::vector<std::string>& parts) {
  return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
    return std::all_of(parts.begin(), parts.end(), [&](const std::string& p) { return e.find(p) != std::string::npos; });
  });
}

TEST(RequiredReferences, TheCheckReportsOneLeftEmptyByADeletion) {
  TempDir content, data;
  // The test saves a broken scene further down, so it works on a temporary copy of the content.
  fs::copy(SKYTOSS_SOURCE_CONTENT, content.path, fs::copy_options::recursive);
  SceneSession s(SessionOptions{content.str(), data.str(), 1, nullptr});
  s.open("scenes/Loader.json");
  EXPECT_EQ(s.check(), std::vector<std::string>{}) << "the shipped loader is whole";
  sky::SceneObject* loading = s.find("loading");
  ASSERT_NE(loading, nullptr);
  ASSERT_TRUE(s.edit("Delete loading", [&] { s.host()->runtime().destroyNow(*loading); }));
  const auto errors = s.check();
  EXPECT_TRUE(anyNames(errors, {"Loader.json", "'common'", "LevelLoader", "loadingScreen", "required"}))
      << (errors.empty() ? "no errors" : errors[0]);
  // Saving asks first, and `skytoss check` of the saved folder reports it too.
  const auto r = s.save();
  // A plain save is turned down while the check finds errors; passing true writes the scene in
  // spite of them.
  EXPECT_FALSE(r.saved);
  ASSERT_TRUE(s.save(true).saved);
  // A separate runtime checks the files in the folder, so the error has to be found in what was
  // saved and not in the session's memory.
  sky::Runtime scratch;
  EXPECT_TRUE(anyNames(sky::checkContent(scratch, content.str()), {"LevelLoader", "loadingScreen", "required"}));
}

TEST(OpeningFiles, AFileThatIsNotASceneIsNamedInTheRefusal) {
  TempDir content, data;
  fs::copy(SKYTOSS_SOURCE_CONTENT, content.path, fs::copy_options::recursive);
  SceneSession s(SessionOptions{content.str(), data.str(), 1, nullptr});
  s.open("scenes/placement.json");
  try {
    s.open("templates/aiming/grenade_mat.json");
    FAIL() << "a material opened as a scene";
  } catch (const std::exception& e) {
    const std::string m = e.what();
    // The message has to name the file that was refused. Naming the scene that was open before
    // would send the reader to the wrong file, hence the second look for placement.json.
    EXPECT_NE(m.find("grenade_mat.json"), std::string::npos) << m;
    EXPECT_EQ(m.find("placement.json"), std::string::npos) << m;
  }
  EXPECT_EQ(s.path(), "scenes/placement.json") << "the open scene stays";
}

TEST(AuthoringMetadata, TheThrowersFieldsComeInItsThreeGroupsEachWithAHint) {
  skytoss::registerAllTypes();
  const sky::ComponentType* t = sky::types().findComponent("GrenadeThrower");
  ASSERT_NE(t, nullptr);
  std::vector<std::string> groups;
  for (const sky::FieldInfo* f : sky::types().fieldsOf(*t)) {
    if (f->hidden) continue;
    SCOPED_TRACE(f->name);
    EXPECT_FALSE(f->hint.empty());
    // Groups are gathered in the order they are first met, so the comparison below checks both
    // names and order. Fields that return to an earlier group add nothing: A, B, A gives A, B.
    if (std::find(groups.begin(), groups.end(), f->group) == groups.end()) groups.push_back(f->group);
  }
  EXPECT_EQ(groups, (std::vector<std::string>{"Grenade Thrower", "Input Settings", "Aiming Trajectory Settings"}));
}

}  // namespace
