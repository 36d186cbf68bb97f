/*
 * Feeds broken scenes, templates, assets and paths to the content loader and checks that each is
 * refused with a ContentError that names the place of the fault. Most tests write their files into
 * a TempContent folder, build a Runtime and a ContentLibrary on it, and search the error text for
 * fragments. They also check what a failure leaves behind: no root objects, no hooks run, and a
 * library that can still load. The last test runs checkContent over whole folders, which returns
 * its errors as a list instead of throwing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content/AssetStore.h"
#include "platform/content/ContentCheck.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/ContentTestTypes.h"
#include "platform/content/SceneFile.h"
#include "platform/core/Runtime.h"

namespace fs = std::filesystem;

namespace sky {
namespace {

/// A content folder in a temp dir, with a file outside it that a symlink points at.
class TempContent {
 public:
  TempContent() {
    // The process id keeps parallel test runs apart and the counter keeps instances within one run
    // apart. An earlier process may have had the same id, so leftovers are removed first.
    base_ = fs::temp_directory_path() / ("skytoss_content_" + std::to_string(::getpid()) + "_" + std::to_string(next_++));
    fs::remove_all(base_);
    // The content folder must exist before the next write, whose path goes through it and back out
    // with "..".
    fs::create_directories(dir() / "catalogue");
    write("../outside.json", R"({"type": "Catalogue", "fields": {"version": 1}})");
    write("catalogue/upgrades.json", R"({"type": "Catalogue", "fields": {"version": 1}})");
    // The link's own path lies inside the content root and has no ".." in it, so only following
    // the link shows that it leads out.
    fs::create_symlink(base_ / "outside.json", dir() / "catalogue" / "escape.json");
  }
  ~TempContent() { fs::remove_all(base_); }
  fs::path dir() const { return base_ / "content"; }
  void write(const std::string& rel, const std::string& text) const {
    // Creates parent folders as needed, so tests can write to "templates/" or "scenes/" without
    // preparing them. An existing file is overwritten.
    fs::create_directories((dir() / rel).parent_path());
    std::ofstream(dir() / rel) << text;
  }

 private:
  static inline int next_ = 0;
  fs::path base_;
};

// Wraps one component in a scene whose single object has the id "o1". Both arguments are pasted in
// as raw text, so fields must be a complete JSON object, such as {"mode": 99}.
std::string sceneWith(const std::string& fields, const std::string& type = "Spinner") {
  return R"({"objects": [{"id": "o1", "name": "Thing", "components": [{"type": ")" + type + R"(", "fields": )" +
         fields + "}]}]}";
}

// Each string in mustName must occur somewhere in the message, in no particular order, so the
// wording around them is free to change.
struct ErrorCase {
  const char* kind;
  std::string scene;
  std::vector<std::string> mustName;
};

TEST(LoadErrors, EachKindNamesFileObjectComponentAndField) {
  test::registerTestTypes();
  TempContent content;
  const std::vector<ErrorCase> cases = {
      {"unknown type", sceneWith("{}", "NoSuchType"), {"bad.json", "'o1'", "NoSuchType"}},
      {"unknown field", sceneWith(R"({"sped": 2})"), {"bad.json", "'o1'", "'Spinner'", "'sped'", "unknown field"}},
      {"wrong JSON type", sceneWith(R"({"count": "three"})"), {"bad.json", "'o1'", "'Spinner'", "'count'", "integer"}},
      {"wrong element type", sceneWith(R"({"steps": [{"price": 1.5}]})"), {"'o1'", "'Spinner'", "'steps[0].price'"}},
      {"dangling reference", sceneWith(R"({"target": {"ref": "ghost"}})"), {"'o1'", "'Spinner'", "'target'", "ghost"}},
      {"missing component on target", sceneWith(R"({"peer": {"ref": "o1", "component": "HookLog"}})"),
       {"'o1'", "'peer'", "HookLog"}},
      {"binding to a missing method", sceneWith(R"({"onTap": {"target": {"ref": "o1"}, "method": "fly"}})"),
       {"'o1'", "'onTap.target'", "fly"}},
      {"missing asset", sceneWith(R"({"catalogue": {"asset": "catalogue/none.json"}})"),
       {"'o1'", "'Spinner'", "'catalogue'", "catalogue/none.json"}},
      {"path with ..", sceneWith(R"({"catalogue": {"asset": "../outside.json"}})"), {"'o1'", "'catalogue'", "refused"}},
      {"absolute path", sceneWith(R"({"catalogue": {"asset": "/etc/passwd"}})"), {"'o1'", "'catalogue'", "refused"}},
      {"symlink out", sceneWith(R"({"catalogue": {"asset": "catalogue/escape.json"}})"),
       {"'o1'", "'catalogue'", "outside the content root"}},
      {"dangling parent", R"({"objects": [{"id": "o1", "parent": "nobody"}]})", {"'o1'", "'parent'", "nobody"}},
      {"enum value without a name", sceneWith(R"({"mode": 99})"), {"'o1'", "'Spinner'", "'mode'", "99", "0, 1, 2"}},
      {"negative enum value", sceneWith(R"({"mode": -1})"), {"'o1'", "'mode'", "-1"}},
      {"float past float range", sceneWith(R"({"speed": 1e39})"), {"'o1'", "'Spinner'", "'speed'", "32-bit float"}},
      {"float literal past double range", sceneWith(R"({"speed": -1e999})"), {"'o1'", "'speed'", "32-bit float"}},
      {"vector past float range", sceneWith(R"({"offset": [0, 1e39, 0]})"), {"'o1'", "'offset'", "32-bit float"}},
      {"double literal past range", sceneWith(R"({"precise": 1e999})"), {"'o1'", "'precise'", "double"}},
      {"binding argument past range", sceneWith(R"({"onTap": {"method": "add", "argument": 1e39}})"),
       {"'o1'", "'onTap.argument'", "32-bit float"}},
      {"element past float range", sceneWith(R"({"steps": [{"value": 1e300}]})"), {"'steps[0].value'", "32-bit float"}},
      {"syntax error", "{\"objects\": [\n  {\"id\": \"o1\",, }]}", {"bad.json", "not valid JSON", "line 2, column 15"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new runtime for each case makes the root count below speak for that case alone.
    Runtime rt;
    ContentLibrary lib(rt, content.dir().string());
    try {
      // Parsing belongs inside the try too, since the syntax error case is not even valid JSON.
      createObjects(rt, SceneDocument::parse(c.scene, "bad.json"), lib);
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      for (const auto& part : c.mustName) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
    EXPECT_EQ(rt.rootObjects().size(), 0u) << "a scene with errors left objects behind";
  }
}

TEST(LoadErrors, NamesOfAnyLengthAreEchoedCut) {
  test::registerTestTypes();
  TempContent content;
  const std::string huge(5'000'000, 'k');
  // The long name appears in turn as a field, a component type, an object id and a top-level key.
  // Each message must stay under 600 bytes and still give the full length, so the name has to be
  // cut wherever it is echoed.
  for (const std::string& scene :
       {sceneWith("{\"" + huge + "\": 1}"), sceneWith("{}", huge), R"({"objects": [{"id": ")" + huge + R"(", "parent": "x"}]})",
        R"({"objects": [], ")" + huge + R"(": 1})"}) {
    Runtime rt;
    ContentLibrary lib(rt, content.dir().string());
    try {
      createObjects(rt, SceneDocument::parse(scene, "long.json"), lib);
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      const std::string m = e.what();
      EXPECT_LT(m.size(), 600u) << m.substr(0, 600);
      EXPECT_NE(m.find("(5000000 bytes)"), std::string::npos) << m.substr(0, 600);
    }
  }
}

TEST(LoadErrors, ATemplateThatRefersToItselfIsReportedWithItsChain) {
  test::registerTestTypes();
  TempContent content;
  // Builds a template whose one Spinner targets another template file. Loading it therefore
  // requires loading the other, and that is how a cycle arises.
  auto templ = [](const std::string& id, const std::string& other) {
    return R"({"objects": [{"id": ")" + id + R"(", "components": [{"type": "Spinner", "fields": {"target": {"template": ")" +
           other + R"("}}}]}]})";
  };
  content.write("templates/self.json", templ("s", "templates/self.json"));
  content.write("templates/a.json", templ("a", "templates/b.json"));
  content.write("templates/b.json", templ("b", "templates/a.json"));
  // The expected chain starts with the requested path and ends with the path that came up a second
  // time. For a.json that is a, b, a.
  for (const auto& [path, chain] : {std::pair<std::string, std::string>{"templates/self.json", "'templates/self.json' -> 'templates/self.json'"},
                                    {"templates/a.json", "'templates/a.json' -> 'templates/b.json' -> 'templates/a.json'"}}) {
    Runtime rt;
    ContentLibrary lib(rt, content.dir().string());
    try {
      lib.loadTemplate(path);
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find("refers to itself: " + chain), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("'target'"), std::string::npos) << e.what();
    }
    // Nothing half-made is left in the holder, and a sound template still loads.
    content.write("templates/fine.json", R"({"objects": [{"id": "f"}]})");
    // Uses the same library that has just thrown, so a loading chain or partial object left over
    // from the failure would show up here.
    EXPECT_EQ(lib.loadTemplate("templates/fine.json").id(), "f");
  }
  Runtime rt;
  const auto errors = checkContent(rt, content.dir().string());
  bool named = false;
  // The folder also holds the escaping symlink, which is an error of its own, so the test looks
  // for one matching entry and does not compare the whole list.
  for (const auto& e : errors) named = named || e.find("refers to itself") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST(LoadErrors, ASceneWithErrorsRunsNoHooksAndListsEveryError) {
  test::registerTestTypes();
  Runtime rt;
  ContentLibrary lib(rt, std::string(SKYTOSS_TEST_DATA) + "/content");
  test::HookLog::journal().clear();
  // The object "good" has no fault and carries a HookLog. Its hook would write to the journal if
  // objects were brought to life before the whole scene had been checked.
  const std::string scene = R"({"objects": [
    {"id": "good", "components": [{"type": "HookLog"}]},
    {"id": "bad", "components": [{"type": "Spinner", "fields": {"count": true, "label": 3}}]}]})";
  try {
    createObjects(rt, SceneDocument::parse(scene, "two.json"), lib);
    FAIL();
  } catch (const ContentError& e) {
    // Both faults must be in the one exception, so loading may not stop at the first bad field.
    EXPECT_NE(std::string(e.what()).find("'count'"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("'label'"), std::string::npos);
  }
  // A surviving HookLog would write its first-frame entry here, so an empty journal rules out late
  // hooks as well as created ones.
  rt.runFrameHooks();
  EXPECT_TRUE(test::HookLog::journal().empty());
}

TEST(ContentPaths, EscapingTheRootIsRefused) {
  TempContent content;
  const std::string dir = content.dir().string();
  EXPECT_NO_THROW(resolveContentPath(dir, "catalogue/upgrades.json"));
  // These include climbing out directly, climbing out after entering a real subfolder, an absolute
  // path and a symlink.
  for (const char* bad : {"../outside.json", "catalogue/../../outside.json", "/etc/passwd", "catalogue/escape.json", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(resolveContentPath(dir, bad), ContentError);
  }
  // The store is asked directly, without a scene or library in front of it, and has to refuse the
  // path as well.
  AssetStore store(dir);
  EXPECT_THROW(store.load<test::Catalogue>("catalogue/escape.json"), ContentError);
}

TEST(ContentCheck, ReportsEveryBadFileAndPassesGoodContent) {
  test::registerTestTypes();
  {
    Runtime rt;
    // Comparing with an empty list, not just testing for emptiness, makes a failure print the
    // errors found.
    EXPECT_EQ(checkContent(rt, std::string(SKYTOSS_TEST_DATA) + "/content"), std::vector<std::string>{});
  }
  TempContent content;
  // Missing.json is listed but never written, while A.json exists and has a field of the wrong
  // type. Both have to be reported in the same run.
  content.write("scenes.json", R"({"scenes": ["scenes/A.json", "scenes/Missing.json"]})");
  content.write("scenes/A.json", sceneWith(R"({"count": "x"})"));
  content.write("templates/t.json", R"({"objects": [{"id": "t", "components": [{"type": "Nope"}]}]})");
  content.write("catalogue/broken.json", R"({"type": "Catalogue", "fields": {"versio": 1}})");
  Runtime rt;
  auto errors = checkContent(rt, content.dir().string());
  // Both fragments must occur in the same error, so a file name from one message cannot be matched
  // with a field from another.
  auto has = [&](const std::string& a, const std::string& b) {
    for (auto& e : errors)
      if (e.find(a) != std::string::npos && e.find(b) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("scenes/A.json", "'count'"));
  EXPECT_TRUE(has("scenes/Missing.json", "Missing"));
  EXPECT_TRUE(has("templates/t.json", "Nope"));
  EXPECT_TRUE(has("catalogue/broken.json", "'versio'"));
  // Nothing refers to escape.json, so the check has to find it by going through the folder itself.
  EXPECT_TRUE(has("catalogue/escape.json", "outside the content root"));
  // The check is given a runtime to work with but must leave no objects in it, even after errors.
  EXPECT_EQ(rt.rootObjects().size(), 0u);
}

}  // namespace
}  // namespace sky
