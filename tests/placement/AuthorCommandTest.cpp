// `skytoss author`: a scene of a content folder opened in authoring mode, a component's command run by name,
// the scene written back, and the clear errors for unknown scenes, objects and commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Runs the author command in process on a small scene and judges it by its exit code, its captured
// output and the scene file left on disk. This scene text goes into a fresh temporary content
// folder before each test, once as a listed scene and once as an unlisted file. The author()
// helper replaces out and err at each call, so a check on them speaks of the latest call. A
// repeated call works on whatever the earlier one saved.
const char* kProps = R"({"name": "props", "objects": [
  {"id": "yard", "name": "Yard"},
  {"id": "grid", "name": "Grid", "parent": "yard", "components": [
    {"type": "BoxCollider", "fields": {"size": [4, 0, 2]}},
    {"type": "OrvGrid", "fields": {"Prefab": {"template": "templates/crate.json"}, "Padding": [2, 1, 2]}}]},
  {"id": "ring", "name": "Ring", "components": [{"type": "OrvCircle", "fields": {"Count": 3, "Prefab": {"template": "templates/crate.json"}}}]},
  {"id": "line", "name": "Line", "components": [{"type": "OrvLine", "fields": {"smoothRoute": false,
     "ParentTarget": {"ref": "yard"}, "Items": [{"template": "templates/crate.json"}], "Frequency": 2}}]},
  {"id": "w0", "name": "W0", "parent": "line"},
  {"id": "w1", "name": "W1", "parent": "line", "transform": {"position": [6, 0, 0]}},
  {"id": "empty", "name": "Empty", "components": [{"type": "OrvGrid", "fields": {}}, {"type": "BoxCollider"}]}
]})";

struct AuthorTest : ::testing::Test {
  TempDir content, data;
  void SetUp() override {
    fs::create_directories(content.path / "scenes");
    fs::create_directories(content.path / "templates");
    // Only props is listed; loose.json is on disk but has to be named by its path under the
    // content folder.
    std::ofstream(content.path / "scenes.json") << R"({"scenes": ["scenes/props.json"]})";
    std::ofstream(content.path / "scenes/props.json") << kProps;
    std::ofstream(content.path / "scenes/loose.json") << kProps;
    std::ofstream(content.path / "templates/crate.json") << R"({"objects": [{"id": "c", "name": "Crate"}]})";
  }
  // Captures both streams around the call, hands them back through out and err, and returns the
  // exit code. Both captures must be closed before the next call, since GoogleTest allows one open
  // capture per stream.
  int author(const std::string& sceneName, const std::string& object, const std::string& command, bool save) {
    skytoss::CommonOptions common;
    common.contentDir = content.str();
    common.dataDir = data.str();
    common.seed = 3;
    skytoss::AuthorOptions o{sceneName, object, command, save};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = skytoss::runAuthor(common, o);
    out = ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return code;
  }
  std::string text(const std::string& rel) {
    std::stringstream s;
    s << std::ifstream(content.path / rel).rdbuf();
    return s.str();
  }
  // Gives a copy of the first object with that name, so it can be used on a temporary parse
  // result. With no match the result is a JSON null.
  Json objectNamed(const Json& sceneJson, const std::string& name) {
    for (const Json& o : sceneJson["objects"])
      if (o["name"] == name) return o;
    return nullptr;
  }
  std::string out, err;
};

TEST_F(AuthorTest, RunOnAListedSceneWritesTheCopiesBack) {
  ASSERT_EQ(author("props", "Yard/Grid", "Run", true), 0) << err;
  EXPECT_NE(out.find("OrvGrid Run on 'Yard/Grid'"), std::string::npos) << out;
  EXPECT_NE(out.find("0 object(s) below it before, 6 after"), std::string::npos) << out;
  const Json saved = Json::parse(text("scenes/props.json"));
  EXPECT_EQ(saved["name"], "props");
  // Parents are stored as ids, so the grid's id is read from the saved file before its copies are
  // picked out.
  const std::string gridId = objectNamed(saved, "Grid")["id"];
  std::vector<std::vector<float>> cells;
  for (const Json& o : saved["objects"])
    if (o["name"] == "Crate" && o.value("parent", "") == gridId) cells.push_back(o["transform"]["position"]);
  ASSERT_EQ(cells.size(), 6u);  // 3 along x, 1 along y, 2 along z
  // Size 4 with padding 2 gives x at -2, 0 and 2; size 2 with padding 2 gives z at -1 and 1; zero
  // height leaves a single layer.
  EXPECT_EQ(cells.front(), (std::vector<float>{-2, 0, -1}));
  EXPECT_EQ(cells.back(), (std::vector<float>{2, 0, 1}));
  // The copies are remembered, so a second run replaces rather than adds.
  EXPECT_EQ(objectNamed(saved, "Grid")["components"][1]["fields"]["gameObjects"].size(), 6u);
  ASSERT_EQ(author("props", "Yard/Grid", "Run", true), 0) << err;
  EXPECT_NE(out.find("6 object(s) below it before, 6 after"), std::string::npos) << out;
}

TEST_F(AuthorTest, AFileUnderTheContentFolderAndARouteLine) {
  ASSERT_EQ(author("scenes/loose.json", "Line", "Run", true), 0) << err;
  const Json saved = Json::parse(text("scenes/loose.json"));
  const std::string yardId = objectNamed(saved, "Yard")["id"];
  std::vector<float> xs;
  for (const Json& o : saved["objects"])
    if (o["name"] == "Crate" && o.value("parent", "") == yardId) xs.push_back(o["transform"]["position"][0]);
  // The route runs from x 0 to x 6. With Frequency 2 the spacing is 6 / 2 = 3, so the copies stand
  // at 0 and 3 and none at the end. They hang under the ParentTarget, not under the line.
  EXPECT_EQ(xs, (std::vector<float>{0, 3}));
  EXPECT_EQ(text("scenes/props.json"), kProps) << "the listed scene is untouched";
}

TEST_F(AuthorTest, WithoutSaveTheFileStaysAndResetAttachesTheVolume) {
  ASSERT_EQ(author("props", "Ring", "Reset", false), 0) << err;
  EXPECT_NE(out.find("Not saved"), std::string::npos);
  EXPECT_EQ(text("scenes/props.json"), kProps);
  ASSERT_EQ(author("props", "Ring", "Reset", true), 0) << err;
  const Json ring = objectNamed(Json::parse(text("scenes/props.json")), "Ring");
  ASSERT_EQ(ring["components"].size(), 2u);
  EXPECT_EQ(ring["components"][1]["type"], "SphereCollider");
  ASSERT_EQ(author("props", "Ring", "Run", true), 0) << err;
  EXPECT_NE(out.find("0 object(s) below it before, 3 after"), std::string::npos) << out;
}

TEST_F(AuthorTest, UnknownSceneObjectOrCommandExitWithTwo) {
  struct Case {
    const char* scene;
    const char* object;
    const char* command;
    const char* message;
  };
  // Plain 'Grid' fails because the object is a child and needs its path from the root,
  // 'Yard/Grid'. The Apply case must stay last, since the check after the loop reads the err it
  // leaves.
  for (const Case& c : {Case{"nowhere", "Grid", "Run", "no scene 'nowhere'"},
                        Case{"../outside.json", "Grid", "Run", "no scene '../outside.json'"},
                        Case{"props", "Grid", "Run", "no object 'Grid'"},
                        Case{"props", "Yard/Nope", "Run", "no object 'Yard/Nope'"},
                        Case{"props", "Yard/Grid", "Apply", "has no command 'Apply'; it has:"}}) {
    // The file really exists beside the content folder, so the refusal is not just a failed open.
    if (std::string(c.scene) == "../outside.json") std::ofstream(content.path.parent_path() / "outside.json") << kProps;
    EXPECT_EQ(author(c.scene, c.object, c.command, true), 2) << c.scene << " " << c.object;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  EXPECT_NE(err.find("OrvGrid.Run"), std::string::npos) << "the commands the object offers: " << err;
  std::error_code ec;
  fs::remove(content.path.parent_path() / "outside.json", ec);
  EXPECT_EQ(text("scenes/props.json"), kProps);
}

TEST_F(AuthorTest, AFailingCommandReportsItAndSavesNothing) {
  // The object and the command both exist here, but the grid has no Prefab: a command that fails
  // gives 1, where a bad name gives 2.
  EXPECT_EQ(author("props", "Empty", "Run", true), 1);
  EXPECT_NE(err.find("Quillet requires a Prefab assigned."), std::string::npos) << err;
  EXPECT_EQ(text("scenes/props.json"), kProps);
}

}  // namespace
