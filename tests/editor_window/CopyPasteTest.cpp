// Copy and paste: Ctrl+C holds the selected objects as text, Ctrl+V puts copies into the open scene or into
// another one opened since; references among the copies point at the copies.
#include <algorithm>
#include <vector>

#include "EditorWindowFixture.h"
#include "spline/MeshDataHolder.h"
#include "spline/TraverseSpline.h"

namespace editor_window_test {
namespace {

struct CopyPaste : EditorWindow {
  int countNamed(const std::string& n) {
    int k = 0;
    std::function<void(sky::SceneObject&)> walk = [&](sky::SceneObject& o) {
      k += o.name() == n;
      for (sky::Transform* c : o.transform().children())
        if (!c->object().destroyed()) walk(c->object());
    };
    for (sky::SceneObject* r : editor->session().roots()) walk(*r);
    return k;
  }
};

TEST_F(CopyPaste, CopiesPasteIntoTheSameSceneAndIntoAnotherWithTheirOwnReferences) {
  const std::string placement = editor->session().text();
  const int cloudlets = children("CloudRing");
  ASSERT_GT(cloudlets, 0);
  click(editor->widgetRect("Object:ring"));
  ASSERT_EQ(editor->selectedId(), "ring");
  key(SDLK_c, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), placement) << "copying changes nothing";
  key(SDLK_v, KMOD_CTRL);
  EXPECT_EQ(countNamed("CloudRing"), 2) << editor->message();
  EXPECT_NE(editor->selectedId(), "ring") << "the copy is selected";
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), placement) << "the paste is one step";

  openByPicker("runner");
  const std::string runner = editor->session().text();
  EXPECT_EQ(countNamed("CloudRing"), 0);
  key(SDLK_v, KMOD_CTRL);
  ASSERT_EQ(countNamed("CloudRing"), 1) << editor->message();
  sky::SceneObject& pasted = named("CloudRing");
  EXPECT_EQ(editor->selectedId(), pasted.id());
  EXPECT_EQ(children("CloudRing"), cloudlets);
  const auto* circle = pasted.component<skytoss::OrvCircle>();
  ASSERT_NE(circle, nullptr);
  ASSERT_FALSE(circle->gameObjects.empty());
  for (const auto& ref : circle->gameObjects) {
    ASSERT_NE(ref.tryGet(), nullptr) << "a reference among the copies holds";
    EXPECT_TRUE(ref.tryGet()->transform().isChildOf(pasted.transform())) << "and points at the copy's own child";
  }
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), runner);

  // The runner refers to the road, which is not copied: pasted elsewhere that field is left empty, and said.
  click(editor->widgetRect("Object:runner"));
  ASSERT_EQ(editor->selectedId(), "runner");
  key(SDLK_c, KMOD_CTRL);
  openByPicker("placement");
  key(SDLK_v, KMOD_CTRL);
  EXPECT_EQ(countNamed("Runner"), 1) << editor->message();
  EXPECT_NE(editor->message().find("left empty"), std::string::npos) << editor->message();
  EXPECT_NE(editor->message().find("scenes/runner.json"), std::string::npos) << editor->message();
  EXPECT_EQ(editor->session().undoLabel(), "Paste");
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), placement);
}

// Pasted into another scene, a reference to an object outside the copies points at the object of that
// scene at the same path of names, when there is exactly one and it has the component referred to.
TEST_F(CopyPaste, PastedElsewhereAReferenceIsKeptToTheObjectAtTheSamePath) {
  openByPicker("runner");
  click(editor->widgetRect("Object:runner"));
  key(SDLK_c, KMOD_CTRL);
  openByPicker("placement");
  const std::string placement = editor->session().text();
  auto road = [&]() { return named("Runner").expectComponent<skytoss::TraverseSpline>().road.tryGet(); };

  // No Road here: left empty, and the field named with why.
  key(SDLK_v, KMOD_CTRL);
  EXPECT_EQ(road(), nullptr);
  EXPECT_NE(editor->message().find("left empty: Runner: TraverseSpline.road -> Road (nothing is at that path here)"),
            std::string::npos)
      << editor->message();
  key(SDLK_z, KMOD_CTRL);

  // A Road without the component referred to: still empty, and said so.
  editor->select("");
  frames(1);
  click(editor->widgetRect("Create"));
  click(editor->widgetRect("Name"));
  key(SDLK_END);
  for (int i = 0; i < 10; ++i) key(SDLK_BACKSPACE);
  for (char c : std::string("Road")) type(std::string(1, c));
  key(SDLK_RETURN);
  ASSERT_NO_THROW(named("Road")) << editor->message();
  const std::string roadId = named("Road").id();
  key(SDLK_v, KMOD_CTRL);
  EXPECT_EQ(road(), nullptr);
  EXPECT_NE(editor->message().find("the object there has no MeshDataHolder"), std::string::npos) << editor->message();
  key(SDLK_z, KMOD_CTRL);

  // With one: the reference is kept, pointing at this scene's Road; one undo step takes it all back.
  editor->select(roadId);
  frames(2);
  click(editor->widgetRect("Add component"));
  for (char c : std::string("meshdata")) type(std::string(1, c));
  const Rect add = editor->widgetRect("AddComponent:MeshDataHolder");
  ASSERT_GT(add.w, 0);
  click(add);
  const auto* holder = named("Road").component<skytoss::MeshDataHolder>();
  ASSERT_NE(holder, nullptr) << editor->message();
  const std::string withRoad = editor->session().text();
  key(SDLK_v, KMOD_CTRL);
  EXPECT_EQ(road(), holder) << editor->message();
  EXPECT_NE(editor->message().find("1 reference to objects outside it kept"), std::string::npos) << editor->message();
  EXPECT_EQ(editor->message().find("left empty"), std::string::npos) << editor->message();
  EXPECT_EQ(editor->session().undoLabel(), "Paste");
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), withRoad);

  // Two objects at that path: which one is meant is not known, so it is left empty.
  editor->select(roadId);
  frames(1);
  key(SDLK_d, KMOD_CTRL);
  key(SDLK_v, KMOD_CTRL);
  EXPECT_EQ(road(), nullptr);
  EXPECT_NE(editor->message().find("2 objects are at that path here"), std::string::npos) << editor->message();
  EXPECT_NE(editor->session().text(), placement);
}

}  // namespace
}  // namespace editor_window_test
