// The asset picker beside an asset field: the content's files of the field's kind only, filtered by name,
// with previews (a material's colour, an image's thumbnail); picking one sets the field as one undo step.
#include "EditorWindowFixture.h"
#include "platform/math/MeshData.h"
#include "platform/render/Material.h"
#include "platform/render/MeshView.h"

namespace editor_window_test {
namespace {

// Finds the picker's parts by widget name: "Pick:" and the field for its button, "Asset:" and the
// path for a row. A rectangle of zero width means the widget is not on show, which is how the
// tests tell that a file is not offered or that the picker is closed.
struct AssetPicker : EditorWindow {
  bool offered(const std::string& path) const { return editor->widgetRect("Asset:" + path).w > 0; }
  // A failed ASSERT in this helper leaves the helper and not the test, so the checks after the
  // call still run.
  void openPicker(const std::string& field) {
    const Rect r = editor->widgetRect("Pick:" + field);
    ASSERT_GT(r.w, 0) << field << " has no picker button";
    click(r);
    frames(1);
  }
  void pick(const std::string& path) {
    const Rect r = editor->widgetRect("Asset:" + path);
    ASSERT_GT(r.w, 0) << path << " is not offered";
    click(r);
    frames(1);
  }
  // Channels run from 0 to 255. The red balloon's 0.95 comes to about 242, well over 200, and the
  // loose limits leave room for blending at the edges.
  static bool red(Colour c) { return c.r > 200 && c.g < 90 && c.b < 110; }
  static bool bright(Colour c) { return c.r > 150 && c.g > 150 && c.b > 150; }
};

TEST_F(AssetPicker, AMaterialFieldOffersMaterialsWithTheirColourAndPickingOneIsOneStep) {
  // The whole scene as text is the yardstick for undo: one Ctrl+Z has to bring back exactly this.
  const std::string start = editor->session().text();
  click(editor->widgetRect("Object:ground"));
  openPicker("MeshView.material");
  EXPECT_TRUE(offered("materials/balloon_red.json"));
  EXPECT_TRUE(offered("templates/aiming/grenade_mat.json")) << "a material is offered wherever it lies";
  EXPECT_FALSE(offered("meshes/box.mesh")) << "not a mesh";
  EXPECT_FALSE(offered("templates/obstacles/Rock.json")) << "not a template";
  EXPECT_FALSE(offered("catalogue/upgrades.json")) << "not another kind of asset";
  const Rect swatch = editor->widgetRect("AssetPreview:materials/balloon_red.json");
  ASSERT_GT(swatch.w, 0) << "a material shows its colour";
  // Over half of the swatch's area has to be red, which leaves room for a border.
  EXPECT_GT(count(swatch, red), static_cast<int>(swatch.w * swatch.h / 2)) << "the red balloon's swatch is red";
  shot("asset-picker");

  // The filter keeps the names that hold it.
  for (char c : std::string("red")) type(std::string(1, c));
  frames(1);
  EXPECT_TRUE(offered("materials/balloon_red.json"));
  EXPECT_FALSE(offered("materials/cloud.json"));
  pick("materials/balloon_red.json");
  EXPECT_FALSE(offered("materials/balloon_red.json")) << "the picker closes";
  EXPECT_NE(editor->session().text().find("\"asset\": \"materials/balloon_red.json\""), std::string::npos)
      << editor->message();
  EXPECT_EQ(editor->session().undoLabel(), "Change MeshView.material");
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), start) << "one step";

  // A mesh field: meshes only, with their sizes.
  click(editor->widgetRect("Object:ground"));
  openPicker("MeshView.mesh");
  EXPECT_TRUE(offered("meshes/sphere.mesh"));
  EXPECT_FALSE(offered("materials/balloon_red.json"));
  // Looks the object up again at each call, so it reads the field as it stands after a pick.
  auto mesh = [&]() { return named("Ground").expectComponent<sky::MeshView>().mesh; };
  const auto before = mesh();
  pick("meshes/sphere.mesh");
  ASSERT_NE(mesh(), nullptr) << editor->message();
  EXPECT_NE(mesh(), before);
  // The balloon b0 serves as the reference: an equal number of vertices shows that the sphere was
  // loaded, with no number written into the test.
  EXPECT_EQ(mesh()->positions.size(), named("b0").expectComponent<sky::MeshView>().mesh->positions.size())
      << "the sphere, as the balloons have";

  // "(none)" empties the field.
  openPicker("MeshView.mesh");
  // The empty choice is a row like the files, named "Asset:(none)", so the same helper picks it.
  pick("(none)");
  EXPECT_EQ(mesh(), nullptr) << editor->message();
}

TEST_F(AssetPicker, PickedForSeveralSelectedObjectsItGoesToAllAsOneStep) {
  click(editor->widgetRect("Object:ground"));
  key(SDLK_d, KMOD_CTRL);
  const std::string copy = editor->selectedId();
  ASSERT_NE(copy, "ground");
  // Taken after the duplication, so the single undo at the end has to take back the material on
  // both objects and still leave the copy in place.
  const std::string before = editor->session().text();
  click(editor->widgetRect("Object:ground"));
  // Ctrl held during the click adds the copy to the selection instead of replacing it. It is let
  // go before the picker opens, so the later clicks are plain ones.
  modifier(SDLK_LCTRL, true);
  click(editor->widgetRect("Object:" + copy));
  modifier(SDLK_LCTRL, false);
  ASSERT_EQ(editor->selectedIds().size(), 2u);
  openPicker("MeshView.material");
  pick("materials/balloon_red.json");
  for (const std::string& id : {std::string("ground"), copy}) {
    const auto& material = editor->session().find(id)->expectComponent<sky::MeshView>().material;
    ASSERT_NE(material, nullptr) << id;
    EXPECT_FLOAT_EQ(material->color.r, 0.95f) << id << " has the red balloon's material";
  }
  EXPECT_EQ(editor->session().undoLabel(), "Change MeshView.material on 2 objects");
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), before);
}

TEST_F(AssetPicker, ATemplateFieldOffersTemplateFilesAndAnImageFieldThumbnails) {
  click(editor->widgetRect("Object:grid"));
  openPicker("OrvGrid.Prefab");
  EXPECT_TRUE(offered("templates/obstacles/Rock.json"));
  EXPECT_FALSE(offered("templates/aiming/grenade_mat.json")) << "a material is no template";
  EXPECT_FALSE(offered("materials/cloud.json"));
  pick("templates/obstacles/Rock.json");
  EXPECT_NE(editor->session().text().find("\"template\": \"templates/obstacles/Rock.json\""), std::string::npos)
      << editor->message();
  EXPECT_EQ(editor->session().undoLabel(), "Change OrvGrid.Prefab");

  // The pick is undone before another scene is opened, because opening one over unsaved edits
  // raises a question that would stand in the way.
  key(SDLK_z, KMOD_CTRL);
  openByPicker("runner");
  editor->select("restart");
  frames(2);
  openPicker("Image.texture");
  EXPECT_TRUE(offered("ui/coin.png"));
  EXPECT_FALSE(offered("sounds/coin.wav"));
  const Rect thumb = editor->widgetRect("AssetPreview:ui/rounded.png");
  ASSERT_GT(thumb.w, 0) << "an image shows a thumbnail";
  EXPECT_LE(thumb.w, 32);
  // Bright pixels inside the preview show that the image itself is drawn there and not just an
  // empty frame.
  EXPECT_GT(count(thumb, bright), 100) << "of its own pixels";
  shot("asset-thumbnails");
}

}  // namespace
}  // namespace editor_window_test
