/*
 * Loads scenes from JSON text and checks the objects, fields and references that come out. Each
 * test makes a Runtime and a ContentLibrary over the test content, and the fixture's load() parses
 * the text and creates its objects in that runtime. One rich scene serves two tests: the first
 * reads it field by field, the second writes it out, reads it back and writes it again. The
 * remaining tests check that an asset is shared between loads and in what order the loaded
 * components get their hooks.
 */
#include <gtest/gtest.h>

#include "platform/content/ContentLibrary.h"
#include "platform/content/ContentTestTypes.h"
#include "platform/content/SceneFile.h"
#include "platform/core/Runtime.h"

namespace sky {
namespace {

using test::Spinner;

// Values here are picked to expose lossy reading: 9000000000 does not fit in 32 bits, 0.1 has no
// exact binary form, and é takes more than one byte in UTF-8. The references to child and other
// point forward, to objects listed after root, so they can be resolved only once the later objects
// are known.
const char* kRich = R"({"name": "Rich", "objects": [
  {"id": "root", "name": "Root", "tag": "Player", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
   "components": [{"type": "Spinner", "fields": {
      "flag": true, "count": -4, "big": 9000000000, "speed": 0.1, "precise": 0.125, "label": "héllo",
      "size": [1.5, 2], "offset": [0, -1, 0.25], "turn": [10, 20, 30], "tint": [1, 0.5, 0.25, 0.75], "mode": 2,
      "needle": {"ref": "child"}, "target": {"ref": "child"}, "peer": {"ref": "other"},
      "any": {"ref": "other", "component": "HookLog"},
      "targets": [{"ref": "root"}, null, {"ref": "other"}],
      "steps": [{"price": 5, "value": 0.5, "notes": ["a", "b"]}],
      "catalogue": {"asset": "catalogue/upgrades.json"},
      "onTap": {"target": {"ref": "other", "component": "Spinner"}, "method": "add", "argument": 2}}}]},
  {"id": "child", "name": "Child", "parent": "root", "active": false, "transform": {"position": [0, 0, 1]}},
  {"id": "other", "name": "Other", "components": [{"type": "HookLog"}, {"type": "Spinner", "enabled": false}]}
]})";

class SceneFileTest : public ::testing::Test {
 protected:
  // The scene text names its components by type, so Spinner and HookLog have to be registered
  // before a test loads anything.
  void SetUp() override { test::registerTestTypes(); }
  // Returns the root objects only: kRich lists three objects but gives two, since Child is reached
  // through its parent. The pointers refer to objects in rt, so use them only while it lives.
  std::vector<SceneObject*> load(Runtime& rt, ContentLibrary& lib, const std::string& text) {
    return createObjects(rt, SceneDocument::parse(text, "rich.json"), lib);
  }
  const std::string content = std::string(SKYTOSS_TEST_DATA) + "/content";
};

TEST_F(SceneFileTest, ReadsEveryFieldKindAndResolvesReferences) {
  Runtime rt;
  ContentLibrary lib(rt, content);
  auto roots = load(rt, lib, kRich);
  ASSERT_EQ(roots.size(), 2u);
  SceneObject& root = *roots[0];
  SceneObject& other = *roots[1];
  Transform* child = root.transform().find("Child");
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(child->object().activeSelf());
  EXPECT_EQ(root.tag(), "Player");
  EXPECT_NEAR(child->position().x, 3.0f, 1e-5f);  // local (0,0,1), parent at (1,2,3) turned 90 about y, scale 2
  EXPECT_NEAR(child->position().z, 3.0f, 1e-5f);

  auto& s = root.expectComponent<Spinner>();
  EXPECT_TRUE(s.flag);
  EXPECT_EQ(s.count, -4);
  EXPECT_EQ(s.big, 9000000000LL);
  EXPECT_FLOAT_EQ(s.speed, 0.1f);
  EXPECT_EQ(s.label, "héllo");
  EXPECT_EQ(s.mode, test::Mode::Stop);
  EXPECT_FLOAT_EQ(s.tint.a, 0.75f);
  EXPECT_NEAR(s.turn.eulerAngles().y, 20.0f, 1e-3f);
  // The field's type decides what an id resolves to: the same child gives a Transform for needle
  // and a SceneObject for target, and peer picks the Spinner on Other. The field any names its
  // component, HookLog, in the text.
  EXPECT_EQ(s.needle.get(), child);
  EXPECT_EQ(s.target.get(), &child->object());
  EXPECT_EQ(s.peer.get(), other.component<Spinner>());
  EXPECT_EQ(s.any.get(), other.component<test::HookLog>());
  ASSERT_EQ(s.targets.size(), 3u);
  EXPECT_EQ(s.targets[0].get(), &root);
  // A null in the list keeps its slot as an empty reference, so the entry after it stays at index
  // 2.
  EXPECT_TRUE(s.targets[1].empty());
  ASSERT_EQ(s.steps.size(), 1u);
  EXPECT_EQ(s.steps[0].notes[1], "b");
  ASSERT_TRUE(s.catalogue);
  // This price comes from the asset file that the field names, not from the scene text.
  EXPECT_EQ(s.catalogue->steps[1].price, 25);
  EXPECT_FALSE(other.component<Spinner>()->enabled());

  // The target Spinner is disabled, and the bound call still reaches it with the argument 2 from
  // the text.
  s.onTap.invoke();
  EXPECT_EQ(other.component<Spinner>()->count, 5);
}

TEST_F(SceneFileTest, WriteThenReadGivesTheSameScene) {
  std::string first, second;
  {
    Runtime rt;
    ContentLibrary lib(rt, content);
    first = writeScene(load(rt, lib, kRich), &lib, "Rich");
  }
  {
    // A fresh runtime and library make the text in first the only source for the second scene's
    // objects.
    Runtime rt;
    ContentLibrary lib(rt, content);
    auto roots = load(rt, lib, first);
    second = writeScene(roots, &lib, "Rich");
    // The reread scene holds the authored values, not only the same text.
    auto& s = roots[0]->expectComponent<Spinner>();
    EXPECT_EQ(s.steps[0].price, 5);
    EXPECT_EQ(s.onTap.method, "add");
    EXPECT_EQ(std::get<int>(s.onTap.argument), 2);
    EXPECT_EQ(s.catalogue->version, 2);
    EXPECT_FALSE(roots[0]->transform().child(0).object().activeSelf());
  }
  // The two written texts are compared with each other, not with kRich, whose hand-made layout the
  // writer need not reproduce.
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find("\"speed\": 0.1"), std::string::npos);  // floats stay short
}

TEST_F(SceneFileTest, TwoScenesNamingOneAssetShareIt) {
  Runtime rt;
  ContentLibrary lib(rt, content);
  const std::string a = R"({"objects": [{"id": "a", "components": [{"type": "Spinner", "fields": {"catalogue": {"asset": "catalogue/upgrades.json"}}}]}]})";
  auto first = load(rt, lib, a);
  auto second = load(rt, lib, a);
  auto& c1 = first[0]->expectComponent<Spinner>().catalogue;
  auto& c2 = second[0]->expectComponent<Spinner>().catalogue;
  EXPECT_EQ(c1.get(), c2.get());
  // A change made through one scene's field shows in the other's, which equal but separate copies
  // would not give.
  c1->version = 99;
  EXPECT_EQ(c2->version, 99);
  EXPECT_EQ(lib.assets().load<test::Catalogue>("catalogue/upgrades.json").get(), c1.get());
}

TEST_F(SceneFileTest, AllCreatedHooksRunBeforeAnyEnabledOrFirstFrameHook) {
  Runtime rt;
  ContentLibrary lib(rt, content);
  test::HookLog::journal().clear();
  load(rt, lib, R"({"objects": [
    {"id": "a", "components": [{"type": "HookLog"}]},
    {"id": "b", "parent": "a", "components": [{"type": "HookLog"}]},
    {"id": "c", "active": false, "components": [{"type": "HookLog"}]}]})");
  rt.runFrameHooks();
  // Object c is inactive, so it adds no entry, not even a created one.
  EXPECT_EQ(test::HookLog::journal(), (std::vector<std::string>{"created a", "created b", "first a", "first b"}));
}

}  // namespace
}  // namespace sky
