/*
 * Tests that copying an object tree gives an independent tree with its references redirected, and
 * that copies of template files remember where they came from. The fixture builds a small scene
 * from JSON, whose inactive Rock is the template for copyOf, and its references cover each case:
 * to its child, to itself and to an object outside. Other tests load a template file through the
 * content library, copy it, and send the result through writeScene and back. Created hooks are
 * observed through the journal of HookLog, which is shared between tests.
 */
#include <gtest/gtest.h>

#include "platform/content/ContentLibrary.h"
#include "platform/content/ContentTestTypes.h"
#include "platform/content/Copy.h"
#include "platform/content/SceneFile.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"

namespace sky {
namespace {

using test::Spinner;

class CopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The types must be registered before the scene is created, since its JSON names them as text.
    test::registerTestTypes();
    // The journal outlives a test, so entries of an earlier one would otherwise show up here.
    test::HookLog::journal().clear();
    roots = createObjects(rt, SceneDocument::parse(R"({"objects": [
      {"id": "outside", "name": "Outside", "components": [{"type": "HookLog"}]},
      {"id": "tpl", "name": "Rock", "active": false, "tag": "Hazard",
       "components": [{"type": "Spinner", "fields": {"count": 9, "needle": {"ref": "tip"}, "target": {"ref": "outside"},
          "peer": {"ref": "tip"}, "targets": [{"ref": "tpl"}, {"ref": "outside"}],
          "onTap": {"target": {"ref": "tip", "component": "Spinner"}, "method": "spin"},
          "catalogue": {"asset": "catalogue/upgrades.json"}}}]},
      {"id": "tip", "name": "Tip", "parent": "tpl", "transform": {"position": [0, 2, 0]},
       "components": [{"type": "Spinner", "enabled": false}, {"type": "HookLog"}]}]})", "copy.json"), lib);
    // Only objects without a parent are in the list, in the order of the text; the tip is reached
    // through its parent.
    outside = roots[0];
    templ = roots[1];
  }
  // Declared before the library, which takes it in its constructor and is destroyed before it.
  Runtime rt;
  ContentLibrary lib{rt, std::string(SKYTOSS_TEST_DATA) + "/content"};
  std::vector<SceneObject*> roots;
  SceneObject* outside = nullptr;
  SceneObject* templ = nullptr;
};

TEST_F(CopyTest, InternalReferencesPointToTheCopyExternalOnesStay) {
  SceneObject& copy = copyOf(*templ);
  ASSERT_NE(&copy, templ);
  Transform& tip = copy.transform().child(0);
  auto& s = copy.expectComponent<Spinner>();
  EXPECT_EQ(s.count, 9);
  EXPECT_EQ(copy.tag(), "Hazard");
  EXPECT_EQ(s.needle.get(), &tip);
  EXPECT_EQ(s.peer.get(), tip.object().component<Spinner>());
  EXPECT_EQ(s.onTap.target.get(), tip.object().component<Spinner>());
  // A reference to the template's own root counts as internal, so it becomes the copy's root,
  // while the next entry of the same list stays outside.
  EXPECT_EQ(s.targets[0].get(), &copy);
  EXPECT_EQ(s.target.get(), outside);
  EXPECT_EQ(s.targets[1].get(), outside);
  EXPECT_EQ(s.catalogue.get(), templ->expectComponent<Spinner>().catalogue.get());  // assets are shared
  EXPECT_FALSE(tip.object().component<Spinner>()->enabled());
  EXPECT_FLOAT_EQ(tip.localPosition().y, 2.0f);
  EXPECT_FALSE(copy.activeSelf());  // an inactive template gives an inactive copy
}

TEST_F(CopyTest, TwoCopiesAreIndependent) {
  SceneObject& a = copyOf(*templ, Vector3(5, 0, 0), Quaternion::euler(0, 90, 0));
  SceneObject& b = copyOf(*templ);
  a.expectComponent<Spinner>().count = 1;
  a.transform().child(0).object().setName("Moved");
  EXPECT_EQ(b.expectComponent<Spinner>().count, 9);
  EXPECT_EQ(templ->expectComponent<Spinner>().count, 9);
  EXPECT_EQ(b.transform().child(0).object().name(), "Tip");
  EXPECT_EQ(a.expectComponent<Spinner>().needle.get(), &a.transform().child(0));
  EXPECT_EQ(b.expectComponent<Spinner>().needle.get(), &b.transform().child(0));
  EXPECT_NEAR(a.transform().position().x, 5.0f, 1e-5f);
  // A turn about the y axis leaves the tip's offset of (0, 2, 0) as it is, so its height is still
  // 2.
  EXPECT_NEAR(a.transform().child(0).position().y, 2.0f, 1e-5f);
  // Destroying one copy must take neither the other copy nor the template with it.
  rt.destroyNow(a);
  EXPECT_TRUE(b.alive());
  EXPECT_TRUE(templ->alive());
}

TEST_F(CopyTest, ActivatingACopyRunsItsCreatedHooksOnceChildrenIncluded) {
  SceneObject& c = copyOf(*templ);
  // The one entry comes from the fixture's scene, where Outside is active. Neither the inactive
  // template nor its inactive copy has run a hook.
  EXPECT_EQ(test::HookLog::journal(), std::vector<std::string>{"created Outside"});
  // The tip is active in itself and was held back only by its parent, so activating the root is
  // what runs its hook.
  c.setActive(true);
  EXPECT_EQ(test::HookLog::journal().back(), "created Tip");
}

TEST_F(CopyTest, TemplateFilesStayInactiveOutsideScenesAndCopyActive) {
  SceneObject& rock = lib.loadTemplate("templates/rock.json");
  EXPECT_EQ(&rock, &lib.loadTemplate("templates/rock.json"));  // loaded once
  EXPECT_FALSE(rock.activeInHierarchy());
  // The id -1 stands for belonging to no scene; the copy below gets a real one.
  EXPECT_EQ(rock.sceneId(), -1);
  test::HookLog::journal().clear();
  SceneObject& copy = copyOf(rock);
  EXPECT_TRUE(copy.activeInHierarchy());
  EXPECT_NE(copy.sceneId(), -1);
  EXPECT_EQ(copy.expectComponent<Spinner>().count, 7);
  EXPECT_EQ(copy.expectComponent<Spinner>().target.get(), &copy.transform().child(0).object());
  // Only the root is made active: a child that the file marks inactive stays so in the copy.
  EXPECT_FALSE(copy.transform().child(0).object().activeSelf());
}

TEST_F(CopyTest, ACopyOfATemplateFileRemembersTheFileThroughCopiesAndItsSceneText) {
  SceneObject& copy = copyOf(lib.loadTemplate("templates/rock.json"));
  EXPECT_EQ(copy.templateOrigin(), "templates/rock.json");
  EXPECT_EQ(copy.transform().child(0).object().templateOrigin(), "") << "only the copy's root is marked";
  EXPECT_EQ(copyOf(*templ).templateOrigin(), "") << "an object of a scene is no template file";
  // A copy of the copy (a duplicate) is still a copy of the file, also when it sits inside another copy.
  SceneObject& again = copyOf(copy);
  EXPECT_EQ(again.templateOrigin(), "templates/rock.json");
  SceneObject& holder = rt.createObject("Holder");
  again.transform().setParent(&holder.transform(), false);
  // Here the marked object is a child of what is copied, so the mark has to be carried over below
  // the root as well.
  EXPECT_EQ(copyOf(holder).transform().child(0).object().templateOrigin(), "templates/rock.json");

  // Written and read back, the mark stays on the copy's root and nowhere else.
  const std::string text = writeScene({&copy, outside});
  EXPECT_NE(text.find("\"fromTemplate\": \"templates/rock.json\""), std::string::npos) << text;
  // The first and the last match are the same place, so the key occurs once; the check above has
  // ruled out that both are missing.
  EXPECT_EQ(text.find("\"fromTemplate\""), text.rfind("\"fromTemplate\"")) << "one object is marked: " << text;
  const std::vector<SceneObject*> read = createObjects(rt, SceneDocument::parse(text, "again.json"), lib);
  // Fatal on a wrong count, because the lines below index into the list.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]->templateOrigin(), "templates/rock.json");
  EXPECT_EQ(read[0]->transform().child(0).object().templateOrigin(), "");
  EXPECT_EQ(read[1]->templateOrigin(), "");
  // Writing what was read must give the same text, which would also reveal a loss in fields not
  // checked one by one.
  EXPECT_EQ(writeScene(read), text) << "the text reads back as it was written";

  // A mark that is not text is a load error naming the object and the key.
  try {
    createObjects(rt, SceneDocument::parse(R"({"objects": [{"id": "a", "fromTemplate": 3}]})", "bad.json"), lib);
    ADD_FAILURE() << "a number as the template mark loads";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("fromTemplate"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace sky
