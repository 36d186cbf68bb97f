// Several objects selected: the inspector shows the fields they share, a value that differs as mixed, and an
// edit goes to all of them as one undo step (of a vector, only the axis that was changed).
#include "EditorWindowFixture.h"

namespace editor_window_test {
namespace {

struct MultiEdit : EditorWindow {
  static bool mixedText(Colour c) { return c.r > 200 && c.g > 120 && c.g < 190 && c.b < 90; }
  int orange(const std::string& widget) const { return count(editor->widgetRect(widget), mixedText); }
  skytoss::OrvCircle& circle(const std::string& id) {
    sky::SceneObject* o = editor->session().find(id);
    if (!o) throw std::runtime_error("no object " + id);
    return o->expectComponent<skytoss::OrvCircle>();
  }
  sky::Vector3 position(const std::string& id) { return editor->session().find(id)->transform().localPosition(); }
};

TEST_F(MultiEdit, SharedFieldsShowMixedValuesAndAnEditGoesToEveryOneAsOneStep) {
  // A second ring beside the first, then given a count and a height of its own.
  click(editor->widgetRect("Object:ring"));
  key(SDLK_d, KMOD_CTRL);
  const std::string copy = editor->selectedId();
  ASSERT_NE(copy, "ring");
  ASSERT_FALSE(copy.empty());
  enterNumber("OrvCircle.Count", "7");
  ASSERT_EQ(circle(copy).Count, 7) << editor->message();
  enterNumber("Transform.Position.y", "4");
  ASSERT_FLOAT_EQ(position(copy).y, 4) << editor->message();
  const int ringCount = circle("ring").Count;
  const sky::Vector3 ringAt = position("ring");
  ASSERT_NE(ringCount, 7);
  ASSERT_NE(ringAt.y, 4);

  // Both selected: their shared fields, the differing ones marked.
  click(editor->widgetRect("Object:ring"));
  modifier(SDLK_LCTRL, true);
  click(editor->widgetRect("Object:" + copy));
  modifier(SDLK_LCTRL, false);
  frames(1);
  ASSERT_EQ(editor->selectedIds().size(), 2u);
  EXPECT_GT(editor->widgetRect("Inspector:Several").w, 0);
  EXPECT_GT(editor->widgetRect("Mixed:OrvCircle.Count").w, 0) << "the counts differ";
  EXPECT_GT(editor->widgetRect("Mixed:Transform.Position").w, 0) << "so do the heights";
  EXPECT_GT(editor->widgetRect("OrvCircle.FaceOutwards").w, 0);
  EXPECT_EQ(editor->widgetRect("Mixed:OrvCircle.FaceOutwards").w, 0) << "the same on both";
  EXPECT_EQ(editor->widgetRect("Mixed:Transform.Scale").w, 0);
  EXPECT_GT(orange("OrvCircle.Count"), 20) << "a mixed value shows in its own colour";
  EXPECT_LT(orange("OrvCircle.FaceOutwards"), 5);
  shot("multi-edit");

  // A count typed in goes to both, one step; no longer mixed.
  const std::string before = editor->session().text();
  enterNumber("OrvCircle.Count", "5");
  EXPECT_EQ(circle("ring").Count, 5) << editor->message();
  EXPECT_EQ(circle(copy).Count, 5);
  EXPECT_EQ(editor->session().undoLabel(), "Change OrvCircle.Count on 2 objects");
  frames(1);
  EXPECT_EQ(editor->widgetRect("Mixed:OrvCircle.Count").w, 0);

  // An x typed in moves both to that x; each keeps its own height.
  enterNumber("Transform.Position.x", "3");
  EXPECT_FLOAT_EQ(position("ring").x, 3) << editor->message();
  EXPECT_FLOAT_EQ(position(copy).x, 3);
  EXPECT_FLOAT_EQ(position("ring").y, ringAt.y) << "the axis not typed in stays each one's own";
  EXPECT_FLOAT_EQ(position(copy).y, 4);

  // A box ticked: both.
  const bool facing = circle("ring").FaceOutwards;
  click(editor->widgetRect("OrvCircle.FaceOutwards"));
  EXPECT_NE(circle("ring").FaceOutwards, facing);
  EXPECT_NE(circle(copy).FaceOutwards, facing);

  // A value refused for one is refused for all, and changes nothing.
  const std::string now = editor->session().text();
  enterNumber("OrvCircle.Count", "400");
  EXPECT_TRUE(editor->messageIsError()) << editor->message();
  EXPECT_EQ(editor->session().text(), now);

  key(SDLK_z, KMOD_CTRL);
  key(SDLK_z, KMOD_CTRL);
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), before) << "three edits, three steps";
}

TEST_F(MultiEdit, ComponentsNotEveryObjectHasAreLeftOut) {
  click(editor->widgetRect("Object:ring"));
  modifier(SDLK_LCTRL, true);
  click(editor->widgetRect("Object:grid"));
  modifier(SDLK_LCTRL, false);
  frames(1);
  ASSERT_EQ(editor->selectedIds().size(), 2u);
  EXPECT_GT(editor->widgetRect("Inspector:Several").w, 0);
  EXPECT_EQ(editor->widgetRect("Component:OrvCircle").w, 0) << "only the ring has one";
  EXPECT_EQ(editor->widgetRect("Component:OrvGrid").w, 0);
  EXPECT_GT(editor->widgetRect("Transform.Position.x").w, 0) << "every object has a transform";
}

}  // namespace
}  // namespace editor_window_test
