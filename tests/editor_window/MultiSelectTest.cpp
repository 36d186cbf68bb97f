// Several objects selected at once: ctrl and shift clicks in the hierarchy, a box drawn in the viewport, and
// Delete, Ctrl+D and the move handle acting on all of them as one undo step.
#include <algorithm>
#include <map>
#include <vector>

#include "EditorWindowFixture.h"

namespace editor_window_test {
namespace {

// Drives the editor window with synthetic keys, clicks and drags, then checks the selection, the
// drawn rows and the scene text. The helpers wrap a click in a held modifier, collect the live
// objects of the scene tree and count highlight pixels in a row. Each test builds a selection
// first and acts on it afterwards. Where a test edits the scene, it keeps the session text from
// the start and expects a single Ctrl+Z to bring exactly that text back.
struct MultiSelect : EditorWindow {
  bool has(const std::string& id) const {
    const std::vector<std::string> ids = editor->selectedIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  // The modifier is released again after the click, so later clicks are plain ones. A failed
  // ASSERT leaves only this helper, before the modifier goes down; the calling test runs on.
  void clickWith(SDL_Keycode mod, const std::string& widget) {
    const Rect r = editor->widgetRect(widget);
    ASSERT_GT(r.w, 0) << widget << " is not drawn";
    modifier(mod, true);
    click(r);
    modifier(mod, false);
  }
  // Depth first, each parent before its children. Destroyed children are skipped with everything
  // below them. The pointers belong to the session, so collect them afresh after an undo.
  std::vector<sky::SceneObject*> everything() {
    std::vector<sky::SceneObject*> all;
    // A std::function rather than auto, because the lambda has to call itself by name.
    std::function<void(sky::SceneObject&)> walk = [&](sky::SceneObject& o) {
      all.push_back(&o);
      for (sky::Transform* c : o.transform().children())
        if (!c->object().destroyed()) walk(c->object());
    };
    for (sky::SceneObject* r : editor->session().roots()) walk(*r);
    return all;
  }
  int highlighted(const std::string& widget) const {
    const Rect r = editor->widgetRect(widget);
    // Two pixels are cut off at the top and at the bottom, so the edges of the neighbouring rows
    // don't count: a row 20 high is counted over 16.
    return count(Rect{r.x, r.y + 2, r.w, r.h - 4}, selectedRow);
  }
};

TEST_F(MultiSelect, CtrlAndShiftClicksSelectSeveralRowsThatDeleteAndDuplicateAsOneStep) {
  const std::string start = editor->session().text();
  click(editor->widgetRect("Object:light"));
  clickWith(SDLK_LCTRL, "Object:ground");
  // Compared unsorted: the order is part of the check, with the object clicked first at the front.
  EXPECT_EQ(editor->selectedIds(), (std::vector<std::string>{"light", "ground"}));
  frames(1);
  EXPECT_GT(highlighted("Object:light"), 50) << "both rows show as selected";
  EXPECT_GT(highlighted("Object:ground"), 50);
  EXPECT_LT(highlighted("Object:camera"), 10) << "the row between them is not";
  EXPECT_GT(editor->widgetRect("Inspector:Several").w, 0) << "the inspector says it shows the primary one";

  // A second ctrl click takes a row out again; the other becomes the primary one.
  clickWith(SDLK_LCTRL, "Object:light");
  EXPECT_EQ(editor->selectedIds(), (std::vector<std::string>{"ground"}));
  frames(1);
  EXPECT_EQ(editor->widgetRect("Inspector:Several").w, 0);

  // Shift click: the rows from the primary one to the clicked one, as shown.
  click(editor->widgetRect("Object:light"));
  clickWith(SDLK_LSHIFT, "Object:ground");
  std::vector<std::string> ids = editor->selectedIds();
  // Sorted because only the membership of the range matters here; the primary one is checked
  // separately below.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"camera", "ground", "light"}));
  EXPECT_EQ(editor->selectedId(), "light");

  key(SDLK_d, KMOD_CTRL);
  EXPECT_EQ(editor->session().undoLabel(), "Duplicate 3 objects");
  EXPECT_EQ(editor->session().roots().size(), 8u) << "three copies beside five roots";
  EXPECT_EQ(editor->selectedIds().size(), 3u) << "the copies are selected";
  // The copies replace the originals in the selection, so a following edit would reach only the
  // copies.
  EXPECT_FALSE(has("light") || has("camera") || has("ground"));
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), start) << "the three copies went in one step";

  click(editor->widgetRect("Object:light"));
  clickWith(SDLK_LCTRL, "Object:ground");
  key(SDLK_DELETE);
  EXPECT_FALSE(editor->message().empty());
  EXPECT_EQ(editor->session().find("light"), nullptr) << editor->message();
  EXPECT_EQ(editor->session().find("ground"), nullptr);
  EXPECT_NE(editor->session().find("camera"), nullptr);
  EXPECT_TRUE(editor->selectedIds().empty());
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), start) << "both came back in one step";
}

TEST_F(MultiSelect, ABoxDrawnWithCtrlHeldAddsToWhatIsSelected) {
  editor->select("camera");
  frames(2);
  float gx, gy, rx, ry;
  ASSERT_TRUE(editor->project(named("Ground").transform().position(), gx, gy));
  ASSERT_TRUE(editor->project(named("CloudRing").transform().position(), rx, ry));
  // The box runs 8 pixels past both origins, whichever lies further left or higher. With x at 300
  // and 420 it spans 292 to 428.
  const float x0 = std::min(gx, rx) - 8, y0 = std::min(gy, ry) - 8, x1 = std::max(gx, rx) + 8, y1 = std::max(gy, ry) + 8;
  float cx, cy;
  // If the camera's origin doesn't project, the && stops before cx and cy are read, and that
  // counts as outside too.
  ASSERT_FALSE(editor->project(named("Camera").transform().position(), cx, cy) && cx >= x0 && cx <= x1 && cy >= y0 &&
               cy <= y1)
      << "the camera lies outside the box: only the modifier keeps it selected";
  modifier(SDLK_LCTRL, true);
  moveTo(x0, y0);
  button(x0, y0, true);
  // The pointer travels in sixths of the diagonal; at i = 6 it is exactly at the far corner, where
  // the button is then released.
  for (int i = 1; i <= 6; ++i) moveTo(x0 + (x1 - x0) * i / 6, y0 + (y1 - y0) * i / 6);
  button(x1, y1, false);
  modifier(SDLK_LCTRL, false);
  EXPECT_EQ(editor->selectedId(), "camera") << "what was selected stays the primary one: " << editor->message();
  EXPECT_TRUE(has("ground")) << editor->message();
  EXPECT_TRUE(has("ring")) << editor->message();
  EXPECT_FALSE(editor->session().dirty());
}

TEST_F(MultiSelect, ABoxInTheViewportSelectsWhatLiesInItAndTheHandleMovesAllOfItAsOneStep) {
  const std::string start = editor->session().text();
  // Starts from an empty selection, so whatever is selected afterwards came from the box alone.
  editor->select("");
  frames(2);
  float gx, gy, rx, ry;
  ASSERT_TRUE(editor->project(named("Ground").transform().position(), gx, gy));
  ASSERT_TRUE(editor->project(named("CloudRing").transform().position(), rx, ry));
  const float x0 = std::min(gx, rx) - 8, y0 = std::min(gy, ry) - 8, x1 = std::max(gx, rx) + 8, y1 = std::max(gy, ry) + 8;
  moveTo(x0, y0);
  button(x0, y0, true);
  for (int i = 1; i <= 6; ++i) moveTo(x0 + (x1 - x0) * i / 6, y0 + (y1 - y0) * i / 6);
  button(x1, y1, false);
  frames(1);
  ASSERT_TRUE(has("ground")) << editor->message();
  ASSERT_TRUE(has("ring")) << editor->message();
  // Exactly what lies in the box: every selected origin is inside it, every active origin inside it is selected.
  for (sky::SceneObject* o : everything()) {
    float px, py;
    // px and py are read only after project has succeeded, so the order of these conditions
    // matters.
    const bool in = o->activeInHierarchy() && editor->project(o->transform().position(), px, py) && px >= x0 &&
                    px <= x1 && py >= y0 && py <= y1;
    EXPECT_EQ(has(o->id()), in) << o->name();
  }

  // Pull the primary one's x handle: everything selected (and not under another selected one) moves alike.
  std::map<std::string, sky::Vector3> before;
  // World positions keyed by id, taken before the drag: both the moved objects and the ones left
  // alone are compared with them.
  for (sky::SceneObject* o : everything()) before[o->id()] = o->transform().position();
  sky::SceneObject* primary = editor->session().find(editor->selectedId());
  ASSERT_NE(primary, nullptr);
  const sky::Vector3 p = primary->transform().position();
  float ox, oy, tx, ty;
  ASSERT_TRUE(editor->project(p, ox, oy));
  ASSERT_TRUE(editor->project(p + sky::Vector3{1, 0, 0}, tx, ty));
  // d is how many pixels one unit along x covers on screen. The check below keeps the divisions by
  // it away from an axis seen almost end on.
  const float dx = tx - ox, dy = ty - oy, d = std::sqrt(dx * dx + dy * dy);
  ASSERT_GT(d, 2.0f);
  // Grabs the handle 12 pixels out from the origin along the axis's screen direction. With dx = 30
  // and dy = 40, d is 50 and the grab point lies 7.2 right of and 9.6 below the origin.
  const float hx = ox + dx / d * 12, hy = oy + dy / d * 12;
  moveTo(hx, hy);
  button(hx, hy, true);
  // Four moves of 10 pixels along the same direction, ending at the 40 where the button is
  // released.
  for (int i = 1; i <= 4; ++i) moveTo(hx + dx / d * 10 * i, hy + dy / d * 10 * i);
  button(hx + dx / d * 40, hy + dy / d * 40, false);
  frames(1);
  // The distance is measured on the primary one instead of computed from pixels, so the others are
  // held to what really happened.
  const float by = primary->transform().position().x - p.x;
  EXPECT_GT(by, 0.1f) << editor->message();
  for (const std::string& id : editor->selectedIds()) {
    sky::SceneObject* o = editor->session().find(id);
    ASSERT_NE(o, nullptr);
    const sky::Vector3 was = before[id], now = o->transform().position();
    // World positions also catch a selected child moved twice, once by itself and once through its
    // selected parent: it would be off by 2 * by.
    EXPECT_NEAR(now.x - was.x, by, 1e-3) << o->name() << " moved with the rest";
    EXPECT_NEAR(now.y, was.y, 1e-3) << o->name();
    EXPECT_NEAR(now.z, was.z, 1e-3) << o->name();
  }
  // Only roots are checked: an unselected child of a selected object rightly moves along with its
  // parent.
  for (sky::SceneObject* r : editor->session().roots())
    if (!has(r->id())) {
      EXPECT_EQ(r->transform().position().x, before[r->id()].x) << r->name() << " is not selected and stays";
    }
  shot("box-moved");
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), start) << "the whole move is one step";
}

}  // namespace
}  // namespace editor_window_test
