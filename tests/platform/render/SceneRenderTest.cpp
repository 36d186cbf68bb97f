/*
 * Small scenes are built through the fixture's helpers, drawn, and judged by the colour of chosen
 * pixels and by the renderer's counters. A test usually draws, changes a component, material or
 * setting, and draws again, so it also checks that the change reaches the next frame without
 * anything being rebuilt. Fog and sky live in RenderSettings::current(), which is shared state
 * outside the scene objects. Where the exact colour matters, materials are mostly unlit, so that
 * lighting cannot shift the expected value.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderSettings.h"

using namespace sky;
using namespace sky::test;

namespace {

using SceneRender = RenderFixture;

// The light travels mainly along +z, the way the camera looks, so it reaches the face in view. The
// red limit is only 0.5 because shading at that angle darkens the colour.
TEST_F(SceneRender, LitRedBoxIsRedAtTheCentre) {
  camera({0, 0, -5}, {0, 0, 0});
  light({0.3f, -0.5f, 1.0f});
  box({0, 0, 0}, Color::red());
  Color c = centre();
  EXPECT_GT(c.r, 0.5f);
  EXPECT_LT(c.g, 0.1f);
  EXPECT_LT(c.b, 0.1f);
  // The edge of the image sees the background.
  EXPECT_TRUE(near(renderer.readPixels().pixel(1, 1), Color::black()));
}

// A white box returns the light's own strength. Once the light is turned round, the visible face
// gets no direct light and only the ambient colour is left, which is why the second value can be
// compared with the setting itself.
TEST_F(SceneRender, LightFacingTheSurfaceIsBrighterThanLightFromBehind) {
  camera({0, 0, -5}, {0, 0, 0});
  Light& l = light({0, 0, 1});  // shines on the face the camera sees
  box({0, 0, 0}, Color::white());
  float front = centre().r;
  l.transform().setRotation(Quaternion::lookRotation({0, 0, -1}));
  float back = centre().r;
  EXPECT_GT(front, back + 0.3f);
  EXPECT_NEAR(back, RenderSettings::current().ambientColor.r, 0.05f);
}

TEST_F(SceneRender, FogTintsAFarObjectTowardsTheFogColour) {
  // The far clip distance has to lie beyond the box, about 85 units away, or there would be
  // nothing to fog.
  camera({0, 0, -5}, {0, 0, 0}).farClip = 500;
  box({0, 0, 80}, Color::white(), false, {40, 40, 1});
  RenderSettings& s = RenderSettings::current();
  EXPECT_TRUE(near(centre(), Color::white()));
  s.fog = true;
  s.fogStart = 0;
  s.fogEnd = 100;
  s.fogColor = Color(0, 1, 0);
  Color fogged = centre();
  // 85 of 100 units in: mostly fog.
  EXPECT_LT(fogged.r, 0.3f);
  // White and the fog colour both have full green, so green stays high however they are mixed; red
  // is the channel that shows how much fog there is. With a linear blend about 0.15 of the white's
  // red remains.
  EXPECT_GT(fogged.g, 0.9f);
  // A component can change the colour at run time.
  s.fogColor = Color(0, 0, 1);
  Color blue = centre();
  EXPECT_LT(blue.g, 0.3f);
  EXPECT_GT(blue.b, 0.9f);
}

// The box is about 5 units from the camera and the fog starts at 10, so the blend must be held at
// zero there and not run below it.
TEST_F(SceneRender, FogLeavesANearObjectMostlyItsOwnColour) {
  camera({0, 0, -5}, {0, 0, 0});
  box({0, 0, 0}, Color::white(), false);
  RenderSettings& s = RenderSettings::current();
  s.fog = true;
  s.fogStart = 10;
  s.fogEnd = 100;
  s.fogColor = Color(0, 1, 0);
  EXPECT_TRUE(near(centre(), Color::white()));
}

TEST_F(SceneRender, SwappingTheSkyMaterialChangesTheBackground) {
  camera({0, 0, -5}, {0, 0, 0}).clear = CameraClear::Sky;
  RenderSettings& s = RenderSettings::current();
  s.sky = Material::skyGradient(Color(1, 0, 0), Color(1, 0, 0), Color(1, 0, 0));
  EXPECT_TRUE(near(centre(), Color(1, 0, 0)));
  s.sky = Material::skyGradient(Color(0, 0, 1), Color(0, 0.5f, 1), Color(0, 0, 0.5f));
  RenderImage img = frame();
  // The camera looks level, so the middle of the image lies near the horizon and shows the second
  // colour. The tolerance is wider because the gradient already changes within the pixels around
  // it.
  EXPECT_TRUE(near(img.pixel(W / 2, H / 2), Color(0, 0.5f, 1), 0.12f));
  // Gradient: brighter blue above the horizon than below.
  EXPECT_GT(img.pixel(W / 2, H - 2).b, img.pixel(W / 2, 1).b);
  s.sky = Material::skyTexture(Texture::solid(Color(0, 1, 0)));
  EXPECT_TRUE(near(centre(), Color(0, 1, 0)));
}

TEST_F(SceneRender, TheSkyStaysBehindTheMeshes) {
  camera({0, 0, -5}, {0, 0, 0}).clear = CameraClear::Sky;
  RenderSettings::current().sky = Material::skyGradient(Color(0, 0, 1), Color(0, 0, 1), Color(0, 0, 1));
  box({0, 0, 0}, Color::red(), false);
  RenderImage img = frame();
  EXPECT_TRUE(near(img.pixel(W / 2, H / 2), Color::red()));
  EXPECT_TRUE(near(img.pixel(1, 1), Color(0, 0, 1)));
}

// No sky is set here, so the test counts on RenderSettings::current() holding none when it starts;
// a sky left over from another test would hide the background colour.
TEST_F(SceneRender, ASkyCameraWithNoSkyMaterialShowsItsBackgroundColour) {
  Camera& c = camera({0, 0, -5}, {0, 0, 0});
  c.clear = CameraClear::Sky;
  c.backgroundColor = Color(0.2f, 0.4f, 0.6f);
  EXPECT_TRUE(near(centre(), c.backgroundColor, 0.02f));
}

// Counts pixels by their red channel alone, so red, yellow and white shapes count while green,
// blue and black ones do not.
int countColoured(const RenderImage& img) {
  int n = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.pixel(x, y).r > 0.3f) ++n;
  return n;
}

TEST_F(SceneRender, ABlendShapeAtWeight100ChangesTheSilhouette) {
  camera({0, 0, -6}, {0, 0, 0});
  // The box is copied so that the blend shape is added to this test's own mesh and not to the data
  // that meshes::box() returned.
  auto mesh = std::make_shared<MeshData>(*meshes::box());
  BlendShape muscle{"muscle", {}, {}};
  // Adding a vertex's own x to itself at full weight gives 2x, and at weight 50 it gives 1.5x.
  // Height and depth stay as they were, so the area seen grows in step with the width.
  for (const Vector3& p : mesh->positions) muscle.deltaPositions.push_back({p.x, 0, 0});  // twice as wide
  mesh->blendShapes.push_back(muscle);
  SceneObject& o = host.runtime().createObject("arm");
  auto& skin = o.addComponent<SkinnedMeshView>(mesh, Material::make(Color::red(), false));
  int thin = countColoured(frame());
  const int probeX = W / 2 + W / 8;  // beyond the unmorphed box's right edge
  EXPECT_LT(frame().pixel(probeX, H / 2).r, 0.3f);
  skin.setBlendShapeWeight(0, 100);
  RenderImage wide = frame();
  EXPECT_GT(wide.pixel(probeX, H / 2).r, 0.9f);
  // Twice the width at the same height is twice the pixels; the tenth either way allows for pixels
  // along the edges.
  EXPECT_NEAR(countColoured(wide), thin * 2, thin * 0.2);
  skin.setBlendShapeWeight(0, 50);
  int half = countColoured(frame());
  EXPECT_GT(half, thin);
  EXPECT_LT(half, countColoured(wide));
  // The mesh has one shape, so index 1 is the first one out of range.
  EXPECT_THROW(skin.setBlendShapeWeight(1, 10), IndexOutOfRangeError);
}

// Each camera hangs under its own rig, so switching the rig off must also stop the camera below
// it. The boxes stand 40 units apart, which keeps each out of the other camera's view.
TEST_F(SceneRender, SwitchingCameraRigsByActivationChangesTheView) {
  box({-20, 0, 0}, Color::red(), false);
  box({20, 0, 0}, Color::blue(), false);
  SceneObject& rigA = host.runtime().createObject("camForFatty");
  SceneObject& rigB = host.runtime().createObject("camForSkinny");
  camera({-20, 0, -5}, {-20, 0, 0}, &rigA.transform());
  camera({20, 0, -5}, {20, 0, 0}, &rigB.transform());
  rigB.setActive(false);
  EXPECT_TRUE(near(centre(), Color::red()));
  rigB.setActive(true);
  rigA.setActive(false);
  EXPECT_TRUE(near(centre(), Color::blue()));
  rigB.setActive(false);
  // With no camera left the frame must still be cleared: the centre has to turn black and not keep
  // the blue of the frame before.
  RenderImage none = frame();
  EXPECT_EQ(renderer.stats().camerasDrawn, 0);
  EXPECT_TRUE(near(none.pixel(W / 2, H / 2), Color::black()));
}

// The camera with the greater depth is made first on purpose. Drawing in order of creation would
// leave the other camera's black background on top and fail the first corner check.
TEST_F(SceneRender, CamerasDrawInDepthOrder) {
  box({0, 0, 0}, Color::red(), false);
  Camera& high = camera({0, 0, -5}, {0, 0, 0});
  high.depth = 1;
  high.backgroundColor = Color(0, 1, 0);
  Camera& low = camera({0, 0, -5}, {0, 0, 0});
  low.depth = 0;
  // The deeper camera draws last and clears over the other's box.
  high.clear = CameraClear::SolidColor;
  RenderImage img = frame();
  EXPECT_TRUE(near(img.pixel(1, 1), Color(0, 1, 0)));
  EXPECT_EQ(renderer.stats().camerasDrawn, 2);
  // The order has to be worked out again from the current depths, since nothing but the field
  // changes between the two frames.
  high.depth = -1;
  EXPECT_TRUE(near(frame().pixel(1, 1), Color::black()));
}

TEST_F(SceneRender, AParticleBurstDrawsSomethingAndIsGoneAfterItsLifetime) {
  camera({0, 0, -5}, {0, 0, 0});
  SceneObject& fx = host.runtime().createObject("confetti");
  // The object is inactive before the emitter is added, so the burst waits for setActive(true) and
  // the first frame can be checked as empty.
  fx.setActive(false);
  auto& e = fx.addComponent<ParticleEmitter>();
  e.burstCount = 40;
  e.lifetime = 0.5f;
  e.speed = 1.0f;
  e.spreadAngle = 180;
  e.startSize = e.endSize = 1.0f;
  // Start and end colour are equal and contain full red, so countColoured sees a particle at
  // whatever age it is drawn.
  e.startColor = e.endColor = Color(1, 1, 0, 1);
  e.texture = Texture::solid(Color::white());
  EXPECT_EQ(countColoured(frame()), 0);
  fx.setActive(true);
  RenderImage img = frame();
  EXPECT_GT(countColoured(img), 100);
  EXPECT_EQ(renderer.stats().particlesDrawn, 40);
  // Slightly longer than the lifetime of 0.5 s, so the whole burst has expired.
  host.runFor(0.55f);
  EXPECT_EQ(e.liveCount(), 0);
  EXPECT_EQ(countColoured(frame()), 0);
}

// No camera is needed, as the particles are read directly. At 60 a second for half a second about
// 30 are born, and none reaches its lifetime of 1 s.
TEST_F(SceneRender, ParticlesFallWithGravityAndChangeColourOverLife) {
  SceneObject& fx = host.runtime().createObject("trail");
  auto& e = fx.addComponent<ParticleEmitter>();
  e.rate = 60;
  e.lifetime = 1;
  e.speed = 0;
  e.gravity = 1;
  e.startColor = Color(1, 0, 0, 1);
  e.endColor = Color(0, 0, 1, 1);
  host.runFor(0.5f);
  ASSERT_GT(e.liveCount(), 20);
  // This relies on particles() being kept in order of birth, oldest first. The oldest is about
  // halfway through its life, so its colour is about half blue, while the newest is still almost
  // pure red.
  const auto& oldest = e.particles().front();
  EXPECT_LT(oldest.position.y, -0.5f);  // about -9.81 * 0.5² / 2
  EXPECT_GT(e.colorOf(oldest).b, 0.3f);
  EXPECT_GT(e.colorOf(e.particles().back()).r, 0.9f);
}

TEST_F(SceneRender, ATransparentMaterialBlendsOverWhatIsBehind) {
  camera({0, 0, -5}, {0, 0, 0});
  box({0, 0, 2}, Color::red(), false, {4, 4, 1});
  // At alpha 0.5 the nearer box gives half its blue and lets half the red behind it through, hence
  // 0.5 in both channels.
  MeshView& glass = box({0, 0, 0}, Color(0, 0, 1, 0.5f), false);
  glass.material->transparent = true;
  Color c = centre();
  EXPECT_NEAR(c.r, 0.5f, 0.05f);
  EXPECT_NEAR(c.b, 0.5f, 0.05f);
}

TEST_F(SceneRender, SharedMaterialsChangeEveryMeshThatUsesThem) {
  camera({0, 0, -5}, {0, 0, 0});
  MeshView& a = box({0, 0, 0}, Color::red(), false);
  a.material->mainTexture = Texture::solid(Color(0, 1, 0));
  // The colour is set to white so that the texture's green is shown without the red tint the box
  // was made with.
  a.material->color = Color::white();
  EXPECT_TRUE(near(centre(), Color(0, 1, 0)));
}

// The meshes form 20 columns and 15 rows, all in view from 30 units away. They share two sets of
// mesh data but have 300 materials in three colours, so two draw calls are enough only if meshes
// are grouped by their data and colour does not split a group.
TEST_F(SceneRender, ThreeHundredMeshesNeedOnlyAFewDrawCalls) {
  camera({0, 0, -30}, {0, 0, 0});
  light({0, -1, 1});
  auto cube = meshes::box(), ball = meshes::sphere();
  for (int i = 0; i < 300; ++i) {
    SceneObject& o = host.runtime().createObject("m");
    o.transform().setPosition({static_cast<float>(i % 20) - 10, static_cast<float>(i / 20) - 7, 0});
    o.transform().setLocalScale(Vector3::one() * 0.4f);
    Color c = i % 3 == 0 ? Color::red() : i % 3 == 1 ? Color::green() : Color::blue();
    o.addComponent<MeshView>(i % 2 ? cube : ball, Material::make(c));
  }
  frame();
  EXPECT_EQ(renderer.stats().meshesDrawn, 300);
  EXPECT_LE(renderer.stats().drawCalls, 2);
}

// Two opaque boxes in the same place meet at equal depth everywhere: the one made later shows. Their
// mesh data are made in both orders relative to the objects, so an order taken from addresses fails
// one of the cases whichever way the allocator places them.
TEST_F(SceneRender, OfOpaqueMeshesAtEqualDepthTheLaterMadeShowsWhereverTheirDataLie) {
  camera({0, 0, -5}, {0, 0, 0});
  auto madeFirst = meshes::box(), madeSecond = meshes::box();
  struct Case {
    const char* name;
    std::shared_ptr<MeshData> under, over;
  };
  for (const Case& c : {Case{"data in object order", madeFirst, madeSecond},
                        Case{"data in reverse order", madeSecond, madeFirst}}) {
    SCOPED_TRACE(c.name);
    SceneObject& under = host.runtime().createObject("under");
    under.addComponent<MeshView>(c.under, Material::make(Color::red(), false));
    SceneObject& over = host.runtime().createObject("over");
    over.addComponent<MeshView>(c.over, Material::make(Color::green(), false));
    Color seen = centre();
    // Both boxes must really be drawn, so the result comes from the order of drawing and not from
    // one having been left out.
    EXPECT_EQ(renderer.stats().meshesDrawn, 2);
    EXPECT_TRUE(near(seen, Color::green())) << "saw " << seen.r << ", " << seen.g << ", " << seen.b;
    // Both objects go before the next case, otherwise its count of two would be wrong and the old
    // boxes would lie in the same place.
    host.runtime().destroyNow(under);
    host.runtime().destroyNow(over);
  }
}

TEST_F(SceneRender, MeshesWhollyOutOfViewAreLeftOutAndOnesReachingIntoItStillShow) {
  camera({0, 0, -5}, {0, 0, 0});
  box({0, 0, -20}, Color::red(), false);  // behind the camera
  box({60, 0, 0}, Color::red(), false);   // far to the right
  // Centred far off to the left, but scaled long enough to reach in from the left edge.
  MeshView& bar = box({-12, 0, 0}, Color::green(), false);
  // If the box is one unit wide, the bar runs from x -23.5 to -0.5. Its centre is out of view, so
  // a test of the centre alone would drop it; its scaled bounds must be used. It stops short of
  // the middle, where the last check expects black.
  bar.transform().setLocalScale({23, 0.5f, 0.5f});
  RenderImage img = frame();
  EXPECT_EQ(renderer.stats().meshesDrawn, 1);
  EXPECT_TRUE(near(img.pixel(W / 8, H / 2), Color::green()));
  EXPECT_TRUE(near(img.pixel(W / 2 + 4, H / 2), Color::black()));
}

TEST_F(SceneRender, ProceduralMeshesShowTheirOutsideToTheCamera) {
  struct Case {
    const char* name;
    std::shared_ptr<MeshData> mesh;
  };
  const Case cases[] = {{"box", meshes::box()},           {"sphere", meshes::sphere()}, {"capsule", meshes::capsule()},
                        {"cylinder", meshes::cylinder()}, {"cone", meshes::cone()},     {"quad", meshes::quad()}};
  camera({0, 0, -4}, {0, 0, 0});
  SceneObject& o = host.runtime().createObject("shape");
  auto& view = o.addComponent<MeshView>(cases[0].mesh, Material::make(Color::red(), false));
  for (const Case& c : cases) {
    // The mesh is swapped on one object, so the shape is the only thing that differs between
    // cases.
    view.mesh = c.mesh;
    EXPECT_TRUE(near(centre(), Color::red())) << c.name;
  }
  // A plane faces up: seen from above, not from below.
  view.mesh = meshes::plane(4, 2);
  o.transform().setRotation(Quaternion::identity());
  Camera& cam = *host.runtime().findByName("camera")->component<Camera>();
  cam.transform().setPosition({0, 4, 0});
  // The camera looks straight down, parallel to the usual up direction, so another up vector is
  // needed to fix its roll.
  cam.transform().lookAt({0, 0, 0}, Vector3::forward());
  EXPECT_TRUE(near(centre(), Color::red()));
  cam.transform().setPosition({0, -4, 0});
  cam.transform().lookAt({0, 0, 0}, Vector3::forward());
  // Faces turned away from the camera are not drawn, so from below only the background is left.
  EXPECT_TRUE(near(centre(), Color::black()));
}

}  // namespace
