// The scale handle (R): an axis stretches along itself, the centre scales evenly; the snapping steps are set
// in the toolbar.
#include <cmath>

#include "EditorWindowFixture.h"

namespace editor_window_test {
namespace {

struct Handles : EditorWindow {
  float ox = 0, oy = 0, dx = 0, dy = 0;  // the origin on screen and the x axis's screen direction
  float perUnit = 0;                     // pixels of one unit along x
  void aimAt(const sky::Vector3& p) {
    float tx, ty;
    ASSERT_TRUE(editor->project(p, ox, oy));
    ASSERT_TRUE(editor->project(p + sky::Vector3{1, 0, 0}, tx, ty));
    perUnit = std::hypot(tx - ox, ty - oy);
    ASSERT_GT(perUnit, 2.0f);
    dx = (tx - ox) / perUnit, dy = (ty - oy) / perUnit;
  }
  void drag(float x0, float y0, float x1, float y1) {
    moveTo(x0, y0);
    button(x0, y0, true);
    for (int i = 1; i <= 5; ++i) moveTo(x0 + (x1 - x0) * i / 5, y0 + (y1 - y0) * i / 5);
    button(x1, y1, false);
    frames(1);
  }
};

TEST_F(Handles, AHandleGoesByThePointersTravelFromWhereItWasGrabbed) {
  click(editor->widgetRect("Object:ring"));
  ASSERT_EQ(editor->selectedId(), "ring");
  const std::string start = editor->session().text();
  const std::string lastStep = editor->session().undoLabel();
  auto t = [&]() -> sky::Transform& { return named("CloudRing").transform(); };
  const sky::Vector3 p0 = t().position();
  aimAt(p0);
  // Grabbed and let go where it was, in each mode: nothing moves, no step is recorded.
  for (SDL_Keycode mode : {SDLK_w, SDLK_r}) {
    key(mode);
    drag(ox + dx * 12, oy + dy * 12, ox + dx * 12, oy + dy * 12);
    EXPECT_EQ(editor->session().text(), start) << "mode " << SDL_GetKeyName(mode) << ": " << editor->message();
    EXPECT_EQ(editor->session().undoLabel(), lastStep);
  }
  // Pulled 40 pixels along x: it goes as far as 40 pixels show along x, not as far as the pointer is from
  // the window's corner.
  key(SDLK_w);
  drag(ox + dx * 12, oy + dy * 12, ox + dx * 52, oy + dy * 52);
  EXPECT_NEAR(t().position().x - p0.x, 40 / perUnit, 0.15f * 40 / perUnit) << editor->message();
  EXPECT_NEAR(t().position().y, p0.y, 1e-4);
}

TEST_F(Handles, RScalesAlongAnAxisOrEvenlyFromTheCentreEachAsOneStep) {
  const std::string start = editor->session().text();
  click(editor->widgetRect("Object:ring"));
  ASSERT_EQ(editor->selectedId(), "ring");
  key(SDLK_r);
  // Undo reads the scene again: the object is looked up afresh after each step.
  auto t = [&]() -> sky::Transform& { return named("CloudRing").transform(); };
  const sky::Vector3 s0 = t().localScale(), p0 = t().position();
  aimAt(p0);
  drag(ox + dx * 12, oy + dy * 12, ox + dx * 52, oy + dy * 52);
  EXPECT_GT(t().localScale().x, s0.x * 1.05f) << editor->message();
  EXPECT_FLOAT_EQ(t().localScale().y, s0.y);
  EXPECT_FLOAT_EQ(t().localScale().z, s0.z);
  EXPECT_NEAR(t().position().x, p0.x, 1e-4) << "scaling does not move it";
  EXPECT_EQ(editor->session().undoLabel(), "Scale CloudRing");
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), start);

  drag(ox, oy, ox + 50, oy);
  const sky::Vector3 s1 = t().localScale();
  EXPECT_GT(s1.x / s0.x, 1.2f) << editor->message();
  EXPECT_NEAR(s1.y / s0.y, s1.x / s0.x, 1e-4) << "the centre scales evenly";
  EXPECT_NEAR(s1.z / s0.z, s1.x / s0.x, 1e-4);
  shot("scaled");
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), start) << "one step";
}

TEST_F(Handles, TheGridStepTypedInTheToolbarIsWhereAMovedHandleLands) {
  enterNumber("Grid", "3");
  click(editor->widgetRect("Snap"));
  click(editor->widgetRect("Object:ring"));
  ASSERT_EQ(editor->selectedId(), "ring");
  const sky::Vector3 start = named("CloudRing").transform().position();
  aimAt(start);
  const float far = std::max(60.0f, perUnit * 4);  // at least four units: more than a step's half
  drag(ox + dx * 12, oy + dy * 12, ox + dx * (12 + far), oy + dy * (12 + far));
  const sky::Vector3 moved = named("CloudRing").transform().position();
  EXPECT_GT(moved.x, start.x + 0.1f) << editor->message();
  EXPECT_NEAR(moved.x / 3, std::round(moved.x / 3), 1e-4) << "on the grid of three: " << moved.x;
  EXPECT_NEAR(moved.y, start.y, 1e-4);

  // A step of nothing would pile everything on one point: the toolbar keeps it above zero.
  enterNumber("Grid", "0");
  key(SDLK_z, KMOD_CTRL);
  const sky::Vector3 back = named("CloudRing").transform().position();
  drag(ox + dx * 12, oy + dy * 12, ox + dx * 40, oy + dy * 40);
  EXPECT_TRUE(std::isfinite(named("CloudRing").transform().position().x));
  EXPECT_NE(named("CloudRing").transform().position().x, back.x) << "a tiny step still moves it";
}

}  // namespace
}  // namespace editor_window_test
