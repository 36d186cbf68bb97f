/*
 * Checks that materials, meshes and components can be made from content: files written to a
 * temporary folder and loaded through an asset store, mesh text given straight to the parser, and
 * components created by name. The type registry is shared by the whole process, so the render
 * types are registered before use and registering them again must do no harm. Loaded assets are
 * shared too, which is why a morphed mesh view may not alter the mesh it was given.
 */
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/content/AssetStore.h"
#include "platform/content/TypeRegistry.h"
#include "platform/host/Host.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshView.h"
#include "platform/render/RenderTypes.h"

using namespace sky;
namespace fs = std::filesystem;

namespace {

// A content folder for each test, made in SetUp and removed with all its files in TearDown. The
// types are registered first because the store has to know "Material" to build one from its file.
struct ContentDir : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("skytoss_render_types_" + std::to_string(::getpid()));
  void SetUp() override {
    registerRenderTypes(types());
    fs::create_directories(dir / "materials");
  }
  void TearDown() override { fs::remove_all(dir); }
  // The stream is a temporary, so the file is closed and complete when the statement ends and can
  // be loaded at once.
  void write(const std::string& path, const std::string& text) { std::ofstream(dir / path) << text; }
};

TEST_F(ContentDir, AMaterialFileLoadsWithItsTexture) {
  const uint8_t px[] = {0, 0, 255, 255, 255, 0, 0, 255};  // 2x1: blue, red
  // The last argument is the length of a row in bytes: 2 pixels of 4 bytes.
  ASSERT_TRUE(stbi_write_png((dir / "materials/skin.png").c_str(), 2, 1, 4, px, 8));
  write("materials/skin.json",
        R"({"type": "Material", "fields": {"color": [1, 0.5, 0, 1], "lit": false, "mainTexture": {"asset": "materials/skin.png"}}})");
  AssetStore store(dir.string());
  auto m = store.load<Material>("materials/skin.json");
  EXPECT_EQ(m->color, Color(1, 0.5f, 0, 1));
  EXPECT_FALSE(m->lit);
  ASSERT_TRUE(m->mainTexture);
  EXPECT_EQ(m->mainTexture->width(), 2);
  // Pixels are stored as RGBA bytes, so index 2 is the blue of the first one.
  EXPECT_EQ(m->mainTexture->pixels()[2], 255);  // first pixel blue
  // Compares pointers: a second load must return the same material, not an equal copy.
  EXPECT_EQ(store.load<Material>("materials/skin.json"), m);  // shared
}

TEST_F(ContentDir, MeshFilesGiveShapesOrExplicitTrianglesWithBlendShapes) {
  write("materials/box.mesh", R"({"shape": "box", "size": [2, 1, 1]})");
  write("materials/tri.mesh", R"({"positions": [[0,0,0],[1,0,0],[0,1,0]], "indices": [0, 1, 2],
                                  "blendShapes": [{"name": "muscle", "deltaPositions": [[0,0,0],[1,0,0],[0,0,0]]}]})");
  AssetStore store(dir.string());
  auto box = store.load<MeshData>("materials/box.mesh");
  // Six faces with four corners of their own, since corners shared between faces could not have a
  // separate normal for each.
  EXPECT_EQ(box->positions.size(), 24u);
  auto tri = store.load<MeshData>("materials/tri.mesh");
  ASSERT_EQ(tri->blendShapes.size(), 1u);
  HeadlessHost host;
  auto& skin = host.runtime().createObject("arm").addComponent<SkinnedMeshView>(tri, nullptr);
  EXPECT_EQ(skin.blendShapeIndex("muscle"), 0);
  skin.setBlendShapeWeight(0, 50);
  // Weights are percentages: the vertex at x 1 has a delta of 1, so weight 50 gives 1 + 0.5 = 1.5.
  EXPECT_FLOAT_EQ(skin.meshData()->positions[1].x, 1.5f);
  EXPECT_EQ(skin.mesh, tri);  // the shared mesh itself is left alone
  EXPECT_FLOAT_EQ(tri->positions[1].x, 1.0f);
}

TEST(MeshFile, BadMeshesAreContentErrors) {
  // In order: an unknown shape, an index past the single vertex, a number of indices that makes no
  // whole triangle, two deltas for one vertex, a position with two numbers, and text that is not
  // JSON.
  const char* bad[] = {
      R"({"shape": "torus"})",
      R"({"positions": [[0,0,0]], "indices": [0, 0, 1]})",
      R"({"positions": [[0,0,0]], "indices": [0, 0]})",
      R"({"positions": [[0,0,0]], "indices": [0,0,0], "blendShapes": [{"name": "a", "deltaPositions": [[0,0,0],[1,1,1]]}]})",
      R"({"positions": [[0,0]], "indices": []})",
      "not json",
  };
  for (const char* text : bad) EXPECT_THROW(parseMeshFile(text, "m.mesh"), ContentError) << text;
}

TEST(RenderTypes, ComponentsAreCreatableByNameWithTheirFields) {
  registerRenderTypes(types());
  registerRenderTypes(types());  // a second call adds nothing
  const ComponentType& cam = types().componentType("Camera");
  // Counted after the second registration, so fields added twice would show here.
  EXPECT_EQ(cam.fields.size(), 6u);
  HeadlessHost host;
  auto c = types().create("Camera");
  // The registry returns a base component pointer, and the cast proves that the real type is
  // behind it.
  ASSERT_NE(dynamic_cast<Camera*>(c.get()), nullptr);
  for (const char* name : {"Light", "MeshView", "SkinnedMeshView", "ParticleEmitter", "WorldText", "SceneAtmosphere"})
    EXPECT_NE(types().findComponent(name), nullptr) << name;
}

}  // namespace
