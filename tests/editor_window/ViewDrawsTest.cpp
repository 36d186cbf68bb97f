// The editor's view draws what the game draws: the road strip laid along its points, the scene's fog, and
// the scene's canvases over the view (hidden and shown again from the toolbar).
#include "EditorWindowFixture.h"
#include "platform/render/RenderSettings.h"
#include "spline/MeshDataHolder.h"

using namespace editor_window_test;

namespace {

// A small scene in flat colours: a red road along +z, a white box near the camera and one far off in the
// fog, a green band at the top of a canvas. The camera looks along the road.
const char* kLookout = R"({"name": "lookout", "objects": [
 {"id": "camera", "name": "Camera", "transform": {"position": [0, 3, -10], "rotation": [10, 0, 0]},
  "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "farClip": 500, "clear": 1,
                  "backgroundColor": [0, 0, 0, 1]}}]},
 {"id": "atmosphere", "name": "Atmosphere", "components": [{"type": "SceneAtmosphere", "fields": {
  "fog": true, "fogColor": [0.1, 0.2, 0.9, 1], "fogStart": 20, "fogEnd": 60}}]},
 {"id": "road", "name": "Road", "components": [
  {"type": "MeshDataHolder", "fields": {"meshWidth": 2, "splinePoints": [
   {"position": [0, 0, -6], "rotation": [0, 0, 0]}, {"position": [0, 0, 10], "rotation": [0, 0, 0]},
   {"position": [0, 0, 30], "rotation": [0, 0, 0]}]}},
  {"type": "MeshView", "fields": {"mesh": {"asset": "templates/runner/box.mesh"}, "material": {"asset": "materials/test_red.json"}}},
  {"type": "RoadStrip"}]},
 {"id": "near", "name": "Near", "transform": {"position": [-4, 1.5, 0], "scale": [1.5, 1.5, 1.5]},
  "components": [{"type": "MeshView", "fields": {"mesh": {"asset": "templates/runner/box.mesh"},
                  "material": {"asset": "materials/test_white.json"}}}]},
 {"id": "far", "name": "Far", "transform": {"position": [12, 6, 90], "scale": [12, 12, 12]},
  "components": [{"type": "MeshView", "fields": {"mesh": {"asset": "templates/runner/box.mesh"},
                  "material": {"asset": "materials/test_white.json"}}}]},
 {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
 {"id": "band", "name": "Band", "parent": "canvas", "transform": {"position": [540, 1820, 0]},
  "components": [{"type": "RectBox", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
                  "sizeDelta": [1080, 200]}}, {"type": "Image", "fields": {"color": [0, 1, 0, 1]}}]}
]}
)";

struct ViewDraws : EditorWindow {
  std::string firstScene() const override { return "scenes/lookout.json"; }
  void SetUp() override {
    fs::copy(SKYTOSS_SOURCE_CONTENT, content.path, fs::copy_options::recursive);
    std::ofstream(content.path / "scenes/lookout.json") << kLookout;
    std::ofstream(content.path / "materials/test_red.json")
        << R"({"type": "Material", "fields": {"name": "test_red", "color": [0.9, 0.1, 0.1, 1], "lit": false}})";
    std::ofstream(content.path / "materials/test_white.json")
        << R"({"type": "Material", "fields": {"name": "test_white", "color": [1, 1, 1, 1], "lit": false}})";
    startEditor();
    frames(2);
    ASSERT_TRUE(editor->session().isOpen()) << editor->message();
  }
  /// A square of `half` pixels each side of where a world point shows in the view.
  Rect around(const sky::Vector3& world, float half = 3) {
    float x = 0, y = 0;
    EXPECT_TRUE(editor->project(world, x, y));
    const Rect v = editor->viewportRect();
    EXPECT_TRUE(v.contains(x, y)) << "(" << x << ", " << y << ") lies outside the view";
    return Rect{x - half, y - half, 2 * half + 1, 2 * half + 1};
  }
  static bool road(Colour c) { return std::abs(c.r - 230) < 12 && c.g < 40 && c.b < 40; }
  static bool white(Colour c) { return c.r > 240 && c.g > 240 && c.b > 240; }
  static bool fogged(Colour c) { return std::abs(c.r - 26) < 10 && std::abs(c.g - 51) < 10 && std::abs(c.b - 230) < 10; }
  static bool green(Colour c) { return c.r < 30 && c.g > 230 && c.b < 30; }
  /// The top band of the view's centre column, where the canvas's band lies.
  Rect bandArea() const {
    const Rect v = editor->viewportRect();
    return Rect{v.centreX() - 60, v.y + 4, 120, 30};
  }
};

TEST_F(ViewDraws, TheRoadStripIsDrawnAlongItsPointsAndFollowsTheirEdits) {
  shot("lookout");
  const int cells = 7 * 7;
  EXPECT_EQ(count(around({0, 0, -2}), road), cells) << "the road's middle";
  EXPECT_EQ(count(around({0, 0, 6}), road), cells) << "further along, still nearer than the fog";
  EXPECT_EQ(count(around({2.5f, 0, 4}), road), 0) << "beside the road (it is 2 wide)";
  // A wider road, as the inspector would set it: the strip is laid again, the file's mesh field kept.
  auto* holder = editor->session().find("road")->component<skytoss::MeshDataHolder>();
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(editor->session().edit("Widen the road", [&] { holder->meshWidth = 8; }));
  frames(2);
  shot("lookout-wide");
  EXPECT_EQ(count(around({2.5f, 0, 4}), road), cells) << "the strip did not follow the new width";
  EXPECT_NE(editor->session().text().find("templates/runner/box.mesh"), std::string::npos)
      << "the road's own mesh field is still the file's";
  // Undo gives back the narrow road.
  ASSERT_TRUE(editor->session().undo());
  frames(2);
  EXPECT_EQ(count(around({2.5f, 0, 4}), road), 0);
}

TEST_F(ViewDraws, FarObjectsTakeTheScenesFogColourAndNearOnesDoNot) {
  EXPECT_EQ(count(around({-4, 1.5f, 0}, 2), white), 25) << "the near box, nearer than the fog's start";
  EXPECT_EQ(count(around({12, 6, 90}, 4), fogged), 81) << "the far box, beyond the fog's end";
  // Fog switched off in the scene's atmosphere: the far box is white again.
  auto* atmosphere = editor->session().find("atmosphere")->component<sky::SceneAtmosphere>();
  ASSERT_NE(atmosphere, nullptr);
  ASSERT_TRUE(editor->session().edit("No fog", [&] { atmosphere->fog = false; }));
  frames(2);
  shot("lookout-clear");
  EXPECT_EQ(count(around({12, 6, 90}, 4), white), 81);
}

TEST_F(ViewDraws, TheCanvasesShowOverTheViewAndTheToolbarHidesThemForTheSession) {
  const int area = static_cast<int>(bandArea().w * bandArea().h);
  EXPECT_EQ(count(bandArea(), green), area) << "the canvas's band, at the top of the game's screen";
  const Rect toggle = editor->widgetRect("UI");
  ASSERT_GT(toggle.w, 0);
  click(toggle);
  frames(2);
  shot("lookout-no-ui");
  EXPECT_EQ(count(bandArea(), green), 0) << "hidden";
  EXPECT_EQ(count(around({0, 0, 4}), road), 49) << "the scene is still drawn";
  // It stays hidden in the next scene opened, and the band's placement was not touched by drawing it.
  const std::string before = read(content.path / "scenes/lookout.json");
  editor->session().open("scenes/lookout.json");
  frames(2);
  EXPECT_EQ(count(bandArea(), green), 0);
  click(editor->widgetRect("UI"));
  frames(2);
  EXPECT_EQ(count(bandArea(), green), area) << "shown again";
  EXPECT_FALSE(editor->unsaved()) << "drawing the canvases is no edit";
  EXPECT_EQ(editor->session().textToSave(), before) << "the canvas's widgets stay where the file puts them";
}

}  // namespace
