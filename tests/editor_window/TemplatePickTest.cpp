// A click in the viewport selects what a designer means: the copy of a template as one piece, a click
// inside it goes one level further in, Alt+click takes the part under the pointer; the copies keep being
// known as copies through a save and a reload.
#include <algorithm>
#include <cmath>
#include <vector>

#include "EditorWindowFixture.h"

namespace editor_window_test {
namespace {

constexpr const char* kCloudlet = "templates/obstacles/Cloudlet.json";

struct TemplatePick : EditorWindow {
  sky::SceneObject* selected() { return editor->session().find(editor->selectedId()); }
  std::vector<sky::SceneObject*> below(sky::SceneObject& o) {
    std::vector<sky::SceneObject*> all;
    for (sky::Transform* c : o.transform().children())
      if (!c->object().destroyed()) {
        all.push_back(&c->object());
        for (sky::SceneObject* d : below(c->object())) all.push_back(d);
      }
    return all;
  }
  void wheel(float x, float y, int notches) {
    moveTo(x, y);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(e);
    frames(2);
  }
  void altClick(float x, float y) {
    modifier(SDLK_LALT, true);
    click(x, y);
    modifier(SDLK_LALT, false);
  }
  /// A point on a part of a cloud, away from the middle of the cloud and from the part's own middle, where
  /// the handles of a selected cloud or part are drawn: zooms in on the first cloud until one shows.
  bool partPoint(float& px, float& py) {
    sky::SceneObject& cloud = named("Cloudlet");
    editor->select(cloud.id());
    key(SDLK_f);
    const Rect v = editor->viewportRect();
    for (int notch = 0; notch < 30; ++notch) {
      float cx, cy;
      if (editor->project(cloud.transform().position(), cx, cy))
        for (sky::SceneObject* part : below(cloud)) {
          float x, y, ox, oy;
          if (part->allComponents().size() < 2 || !editor->project(part->transform().position(), ox, oy) ||
              !editor->project(part->transform().transformPoint({-0.3f, -0.3f, 0}), x, y))
            continue;  // a point inside the part's ball, below and left of its middle
          if (std::hypot(x - cx, y - cy) > 110 && std::hypot(x - ox, y - oy) > 25 && v.contains(x - 20, y - 20) &&
              v.contains(x + 20, y + 20)) {
            px = x, py = y;
            editor->select("");
            frames(1);
            return true;
          }
        }
      wheel(v.centreX(), v.centreY(), 1);
    }
    return false;
  }
};

TEST_F(TemplatePick, AClickOnACopyInTheShippedSceneSelectsTheWholeCopy) {
  // No tool is run: the clouds are as the scene file has them.
  ASSERT_EQ(named("Cloudlet").templateOrigin(), kCloudlet) << "the shipped clouds know their template";
  float x = 0, y = 0;
  ASSERT_TRUE(partPoint(x, y)) << "no part of a cloud shows away from its middle";
  click(x, y);
  ASSERT_NE(selected(), nullptr) << editor->message();
  EXPECT_EQ(selected()->name(), "Cloudlet") << "the whole cloud, not the part under the pointer";
  EXPECT_EQ(selected()->templateOrigin(), kCloudlet);
  EXPECT_FALSE(editor->session().dirty()) << "a click changes nothing";
}

TEST_F(TemplatePick, CtrlClickTogglesAndShiftClickAddsInTheView) {
  // Points on the parts of two different clouds, each selecting its own cloud with a plain click, far
  // enough from the other cloud's middle that its handles are not grabbed instead.
  editor->select(named("CloudRing").id());
  key(SDLK_f);
  const Rect v = editor->viewportRect();
  struct Spot {
    float x, y;
    sky::SceneObject* cloud;
  };
  std::vector<Spot> spots;
  for (int tries = 0; tries < 12 && spots.size() < 2; ++tries) {
    spots.clear();
    for (sky::Transform* c : named("CloudRing").transform().children()) {
      sky::SceneObject& cloud = c->object();
      float cx, cy;
      if (cloud.destroyed() || !editor->project(cloud.transform().position(), cx, cy)) continue;
      for (sky::SceneObject* part : below(cloud)) {
        float x, y;
        if (part->allComponents().size() < 2 || !editor->project(part->transform().position(), x, y) ||
            !v.contains(x - 10, y - 10) || !v.contains(x + 10, y + 10))
          continue;
        bool apart = std::hypot(x - cx, y - cy) > 40;
        for (const Spot& s : spots) {
          float ox, oy;
          editor->project(s.cloud->transform().position(), ox, oy);
          apart = apart && std::hypot(x - ox, y - oy) > 110 && std::hypot(s.x - cx, s.y - cy) > 110;
        }
        if (!apart) continue;
        editor->select("");
        frames(1);
        click(x, y);
        if (selected() == &cloud) {
          spots.push_back({x, y, &cloud});
          break;
        }
      }
      if (spots.size() == 2) break;
    }
    if (spots.size() < 2) wheel(v.centreX(), v.centreY(), -1);  // further out, more clouds show
  }
  ASSERT_EQ(spots.size(), 2u) << "two clouds show apart in the view";
  const std::string a = spots[0].cloud->id(), b = spots[1].cloud->id();
  auto ids = [&] {
    std::vector<std::string> s = editor->selectedIds();
    std::sort(s.begin(), s.end());
    return s;
  };
  auto both = std::vector<std::string>{a, b};
  std::sort(both.begin(), both.end());
  auto withModifier = [&](SDL_Keycode k, const Spot& s) {
    modifier(k, true);
    click(s.x, s.y);
    modifier(k, false);
  };

  editor->select("");
  frames(1);
  click(spots[0].x, spots[0].y);
  ASSERT_EQ(ids(), std::vector<std::string>{a});
  withModifier(SDLK_LCTRL, spots[1]);
  EXPECT_EQ(editor->selectedId(), a) << "the first stays the primary one";
  EXPECT_EQ(ids(), both) << "Ctrl+click adds the whole second cloud, not its part: " << editor->message();
  EXPECT_NE(editor->message().find("2 objects selected"), std::string::npos) << editor->message();
  withModifier(SDLK_LCTRL, spots[0]);
  EXPECT_EQ(ids(), std::vector<std::string>{b}) << "Ctrl+click on a selected one takes it out";
  EXPECT_EQ(editor->selectedId(), b);
  withModifier(SDLK_LSHIFT, spots[0]);
  EXPECT_EQ(ids(), both) << "Shift+click adds";
  withModifier(SDLK_LSHIFT, spots[0]);
  EXPECT_EQ(ids(), both) << "Shift+click on a selected one keeps it";
  click(spots[0].x, spots[0].y);
  EXPECT_EQ(ids(), std::vector<std::string>{a}) << "a plain click selects one again";
  EXPECT_FALSE(editor->session().dirty()) << "selecting changes nothing";
}

TEST_F(TemplatePick, AClickSelectsTheTemplateCopyASecondGoesInsideAndAltTakesThePart) {
  // The ring's tool makes its clouds again: each is a copy of the cloud template.
  click(editor->widgetRect("Object:ring"));
  click(editor->widgetRect("OrvCircle.Run"));
  frames(2);
  ASSERT_EQ(named("Cloudlet").templateOrigin(), kCloudlet) << editor->message();
  EXPECT_EQ(named("Cloud").templateOrigin(), "") << "the parts of a copy are not copies themselves";

  float x = 0, y = 0;
  ASSERT_TRUE(partPoint(x, y)) << "no part of a cloud shows away from its middle";
  click(x, y);
  sky::SceneObject* top = selected();
  ASSERT_NE(top, nullptr) << editor->message();
  EXPECT_EQ(top->name(), "Cloudlet") << "the whole cloud, not the puff under the pointer";
  EXPECT_EQ(top->templateOrigin(), kCloudlet);
  EXPECT_NE(editor->message().find(kCloudlet), std::string::npos) << editor->message();
  shot("template-top");

  // Each further click on the same spot goes one level in, towards the part under the pointer.
  click(x, y);
  sky::SceneObject* middle = selected();
  ASSERT_NE(middle, nullptr);
  EXPECT_EQ(middle->transform().parent(), &top->transform()) << middle->name() << " is one level below the cloud";
  click(x, y);
  sky::SceneObject* part = selected();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->transform().parent(), &middle->transform()) << part->name();
  EXPECT_GE(part->allComponents().size(), 2u) << "the part under the pointer is a drawn one";
  click(x, y);
  EXPECT_EQ(selected(), top) << "past the part under the pointer, a click starts at the top again";

  // Alt+click: straight to the part under the pointer.
  editor->select("");
  frames(1);
  altClick(x, y);
  EXPECT_EQ(selected(), part) << editor->message() << " / " << part->name();

  // Saved and read again, the clouds are still copies of their template.
  key(SDLK_s, KMOD_CTRL);
  ASSERT_FALSE(editor->messageIsError()) << editor->message();
  const std::string saved = read(content.path / "scenes/placement.json");
  size_t marks = 0;
  for (size_t at = saved.find("\"fromTemplate\": \"templates/obstacles/Cloudlet.json\""); at != std::string::npos;
       at = saved.find("\"fromTemplate\": \"templates/obstacles/Cloudlet.json\"", at + 1))
    ++marks;
  EXPECT_EQ(marks, static_cast<size_t>(children("CloudRing"))) << "every cloud of the ring is marked in the file";
  click(editor->widgetRect("Reload"));
  frames(2);
  ASSERT_FALSE(editor->session().dirty());
  editor->select("");
  frames(1);
  click(x, y);
  ASSERT_NE(selected(), nullptr) << editor->message();
  EXPECT_EQ(selected()->name(), "Cloudlet");
  EXPECT_EQ(selected()->templateOrigin(), kCloudlet);
}

}  // namespace
}  // namespace editor_window_test
