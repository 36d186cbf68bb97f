// The editor's interface at a larger scale: panels, their fields and text grow with it, and a click at the same place of
// the layout picks the same object in the view.
#include "EditorWindowFixture.h"

using namespace editor_window_test;

namespace {

const char* kTwoBoxes = R"({"name": "boxes", "objects": [
 {"id": "camera", "name": "Camera", "transform": {"position": [0, 3, -10], "rotation": [10, 0, 0]},
  "components": [{"type": "Camera", "fields": {"clear": 1, "backgroundColor": [0, 0, 0, 1]}}]},
 {"id": "left", "name": "Left", "transform": {"position": [-2.5, 1.5, 4], "scale": [2, 2, 2]},
  "components": [{"type": "MeshView", "fields": {"mesh": {"asset": "templates/runner/box.mesh"},
                  "material": {"asset": "templates/runner/road.json"}}}]},
 {"id": "right", "name": "Right", "transform": {"position": [2.5, 1.5, 4], "scale": [2, 2, 2]},
  "components": [{"type": "MeshView", "fields": {"mesh": {"asset": "templates/runner/box.mesh"},
                  "material": {"asset": "templates/runner/road.json"}}}]}
]}
)";

struct Layout {
  float scale = 0;
  int width = 0, height = 0;
  Rect hierarchy, inspector, viewport, row;
  // With the left box selected: the inspector's box of the position's x, and the room left beside the
  // position's boxes for the field names.
  Rect positionX;
  float nameRoom = 0;
  // Window points of the two boxes' centres, in the editor's layout units (window units over the scale).
  float leftX = 0, leftY = 0, rightX = 0, rightY = 0;
  std::string pickedLeft, pickedRight;
};

struct HighDpi : EditorWindow {
  float uiScale = 1;
  void SetUp() override {
    fs::copy(SKYTOSS_SOURCE_CONTENT, content.path, fs::copy_options::recursive);
    std::ofstream(content.path / "scenes/boxes.json") << kTwoBoxes;
  }
  /// An editor of 900 x 520 layout units at `scale`, its layout, and what a click on each box picks.
  Layout open(float scale) {
    editor.reset();
    EditorOptions o;
    o.contentDir = content.str();
    o.dataDir = data.str();
    o.scene = "scenes/boxes.json";
    o.vsync = false;
    o.keepFrames = true;
    o.width = 900;
    o.height = 520;
    o.uiScale = scale;
    editor = std::make_unique<Editor>(o);
    frames(3);
    Layout l;
    l.scale = editor->uiScale().layout;
    l.width = editor->capture().width, l.height = editor->capture().height;
    l.hierarchy = editor->hierarchyRect(), l.inspector = editor->inspectorRect(), l.viewport = editor->viewportRect();
    l.row = editor->widgetRect("Object:left");
    editor->select("left");
    frames(2);
    l.positionX = editor->widgetRect("Transform.Position.x");
    const Rect z = editor->widgetRect("Transform.Position.z");
    l.nameRoom = l.inspector.x + l.inspector.w - (z.x + z.w);
    editor->select("");
    frames(1);
    float x = 0, y = 0;
    EXPECT_TRUE(editor->project({-2.5f, 1.5f, 4}, x, y));
    l.leftX = x / l.scale, l.leftY = y / l.scale;
    EXPECT_TRUE(editor->project({2.5f, 1.5f, 4}, x, y));
    l.rightX = x / l.scale, l.rightY = y / l.scale;
    shot("boxes-at-" + std::to_string(static_cast<int>(scale * 100)));
    return l;
  }
  /// Clicks the view at a point of the layout (in layout units) and returns the selection.
  std::string clickAt(float layoutX, float layoutY) {
    const float s = editor->uiScale().layout;
    click(layoutX * s, layoutY * s);
    return editor->selectedId();
  }
};

TEST_F(HighDpi, PanelsAndTextGrowWithTheScaleAndTheSameLayoutPointPicksTheSameObject) {
  const Layout plain = open(1);
  ASSERT_TRUE(editor->session().isOpen()) << editor->message();
  // Where the plain editor shows the two boxes, in its layout.
  const float lx = plain.leftX, ly = plain.leftY, rx = plain.rightX, ry = plain.rightY;
  EXPECT_EQ(clickAt(lx, ly), "left");
  EXPECT_EQ(clickAt(rx, ry), "right");

  const Layout big = open(1.4f);
  ASSERT_TRUE(editor->session().isOpen()) << editor->message();
  EXPECT_FLOAT_EQ(big.scale, 1.4f);
  EXPECT_EQ(big.width, 1260) << "the window is the layout's size at the scale";
  EXPECT_EQ(big.height, 728);
  EXPECT_NEAR(big.hierarchy.w, plain.hierarchy.w * 1.4f, 0.5f);
  EXPECT_NEAR(big.inspector.w, plain.inspector.w * 1.4f, 0.5f);
  EXPECT_NEAR(big.viewport.w, plain.viewport.w * 1.4f, 1.5f);
  EXPECT_NEAR(big.viewport.h, plain.viewport.h * 1.4f, 3.0f) << "the menu bar and the status line grow too";
  ASSERT_GT(plain.row.h, 0);
  EXPECT_NEAR(big.row.h, plain.row.h * 1.4f, 2.0f) << "the hierarchy's rows: text made at the larger size";
  // The inspector's fields and the column for their names grow with the panel, not only the panel.
  ASSERT_GT(plain.positionX.w, 0) << "the inspector shows the position of the selected box";
  EXPECT_NEAR(big.positionX.w, plain.positionX.w * 1.4f, 2.0f);
  EXPECT_NEAR(big.positionX.h, plain.positionX.h * 1.4f, 2.0f);
  ASSERT_GT(plain.nameRoom, 0);
  EXPECT_NEAR(big.nameRoom, plain.nameRoom * 1.4f, 3.0f) << "the names' column";
  // The boxes show at the same place of the layout, and a click there picks the same one.
  EXPECT_NEAR(big.leftX, lx, 1.0f);
  EXPECT_NEAR(big.leftY, ly, 1.0f);
  EXPECT_EQ(clickAt(lx, ly), "left");
  EXPECT_EQ(clickAt(rx, ry), "right");
  // Text is drawn: the hierarchy's names are bright pixels in the row.
  EXPECT_GT(count(big.row, text), 20);
}

}  // namespace
