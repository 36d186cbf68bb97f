// A wide drawable keeps the portrait game in a centred play area; the scene goes on beside it.
#include <gtest/gtest.h>

#include "platform/render/Overlay.h"
#include "platform/render/PlayArea.h"
#include "platform/render/RenderSettings.h"
#include "RenderFixture.h"

namespace sky::test {
namespace {

// The play width is the height times 9/16 rounded to a whole pixel, and the left margin is half of
// what remains, rounded down. For 1000x1000, 562.5 becomes 563 and the margin 218.5 becomes 218,
// so the right band is one pixel wider than the left.
TEST(PlayAreaOf, KeepsPortraitDrawablesWholeAndCentresAPortraitPartOfWideOnes) {
  struct Case {
    Vector2 drawable;
    float x, width;
  } cases[] = {
      {{540, 960}, 0, 540},     {{390, 844}, 0, 390},   {{1080, 1920}, 0, 1080},  // 9:16 and narrower: whole
      {{1920, 1080}, 656, 608}, {{960, 540}, 328, 304}, {{720, 960}, 90, 540}, {{1000, 1000}, 218, 563},
  };
  for (const Case& c : cases) {
    PlayArea a = playAreaOf(c.drawable, 9.0f / 16.0f);
    EXPECT_FLOAT_EQ(a.x, c.x) << c.drawable.x << "x" << c.drawable.y;
    EXPECT_FLOAT_EQ(a.size.x, c.width) << c.drawable.x << "x" << c.drawable.y;
    EXPECT_FLOAT_EQ(a.size.y, c.drawable.y);
    EXPECT_EQ(playAreaOf(c.drawable, 0).size, c.drawable);  // no limit
  }
}

// The span must stay centred on the play area and still cover the drawable, so it grows by the
// wider margin on both sides. At 844x390 the play area is 219 wide at x 312, which leaves 312 on
// the left and 313 on the right; growing by 313 each way gives x -1 and width 219 + 626 = 845.
TEST(PlayAreaOf, TheSceneSpansTheDrawableCentredOnThePlayArea) {
  struct Case {
    Vector2 drawable;
    float x, width;
  } cases[] = {
      {{540, 960}, 0, 540}, {{390, 844}, 0, 390},  // no sides: the play area itself
      {{1920, 1080}, 0, 1920}, {{844, 390}, -1, 845}, {{2532, 1170}, 0, 2532},  // an odd margin overhangs a column
  };
  for (const Case& c : cases) {
    const PlayArea play = playAreaOf(c.drawable, 9.0f / 16.0f);
    const PlayArea scene = play.sceneSpan(c.drawable);
    EXPECT_FLOAT_EQ(scene.x, c.x) << c.drawable.x << "x" << c.drawable.y;
    EXPECT_FLOAT_EQ(scene.size.x, c.width) << c.drawable.x << "x" << c.drawable.y;
    EXPECT_FLOAT_EQ(scene.size.y, c.drawable.y);
    EXPECT_FLOAT_EQ(scene.x + scene.size.x * 0.5f, play.x + play.size.x * 0.5f) << "not centred on the play area";
    EXPECT_LE(scene.x, 0);
    EXPECT_GE(scene.x + scene.size.x, c.drawable.x);
  }
}

struct WideRender : ::testing::Test {
  // At this size the play area is 101 wide (101.25 rounded) and starts at x 109, so the right band
  // is again one pixel wider than the left.
  static constexpr int W = 320, H = 180;  // 16:9, a landscape desktop in small
  // The renderer is given the bare pointer of this surface, so the surface is declared before the
  // host: members are built in order and destroyed in reverse, and the surface outlives the host.
  std::unique_ptr<RenderSurface> surface = createOffscreenSurface(W, H);
  HeadlessHost host;
  Renderer& renderer = host.runtime().install<Renderer>(host.input(), RenderBackendKind::Gl, surface.get());
  void SetUp() override { renderer.setWidestAspect(9.0f / 16.0f); }
};

TEST_F(WideRender, TheGameSeesAPortraitScreenAndItsOverlayFillsOnlyTheCentre) {
  const PlayArea play = playAreaOf({W, H}, 9.0f / 16.0f);
  EXPECT_EQ(renderer.playArea().x, play.x);
  EXPECT_EQ(renderer.drawableSize(), play.size);
  EXPECT_EQ(host.input().screenSize(), play.size);
  EXPECT_EQ(renderer.outputSize(), Vector2(W, H));
  SceneObject& o = host.runtime().createObject("camera");
  o.transform().setPosition({0, 0, -5});
  Camera& cam = o.addComponent<Camera>();
  cam.clear = CameraClear::Sky;
  RenderSettings::current().sky = Material::skyGradient(Color(0, 0, 1), Color(0, 0, 1), Color(0, 0, 1));
  // A quad over the whole canvas, as a full-screen panel of the user interface would be.
  Overlay& overlay = renderer.overlay();
  // The canvas takes the proportions of the play area, 1080 by about 1924.75 here, so a rectangle
  // over the whole canvas ends exactly at the play area's edges.
  overlay.setCanvasSize({1080, 1080 * H / play.size.x});
  overlay.addPainter([](Overlay& ov) { ov.submitRect({{0, 0}, ov.canvasSize()}, Color(1, 0, 0)); });
  host.step();
  RenderImage img = renderer.readPixels();
  ASSERT_EQ(img.width, W);
  ASSERT_EQ(img.height, H);
  // The play area covers columns 109 to 209 and right is one past the last, so the checks below
  // touch both sides of each edge and a shift by one pixel fails.
  const int left = static_cast<int>(play.x), right = left + static_cast<int>(play.size.x);
  for (int y : {1, H / 2, H - 2}) {
    EXPECT_TRUE(near(img.pixel(left, y), Color(1, 0, 0))) << y;
    EXPECT_TRUE(near(img.pixel(right - 1, y), Color(1, 0, 0))) << y;
    EXPECT_TRUE(near(img.pixel(left - 1, y), Color(0, 0, 1))) << y;  // the sky, not the panel
    EXPECT_TRUE(near(img.pixel(right, y), Color(0, 0, 1))) << y;
    EXPECT_TRUE(near(img.pixel(2, y), Color(0, 0, 1))) << y;
  }
}

TEST_F(WideRender, TheSkyOfTheBandsLinesUpWithThePlayAreas) {
  SceneObject& o = host.runtime().createObject("camera");
  o.transform().setPosition({0, 0, -5});
  o.addComponent<Camera>().clear = CameraClear::Sky;
  RenderSettings::current().sky = Material::skyGradient(Color(0, 0, 1), Color(1, 1, 1), Color(0, 0.3f, 0));
  host.step();
  RenderImage img = renderer.readPixels();
  const int left = static_cast<int>(renderer.playArea().x);
  // The two columns compared lie on either side of the edge, two pixels apart, so the tolerance
  // allows for the small change of view angle between them.
  for (int y = 2; y < H; y += 20) EXPECT_TRUE(near(img.pixel(left - 1, y), img.pixel(left + 1, y), 0.04f)) << y;
  EXPECT_GT(img.pixel(2, H - 2).b, img.pixel(2, 2).b);  // a gradient, not one colour
}


TEST_F(WideRender, TheSceneGoesOnBesideThePlayAreaWithTheSameHeightOfView) {
  SceneObject& o = host.runtime().createObject("camera");
  o.transform().setPosition({0, 0, -5});
  Camera& cam = o.addComponent<Camera>();
  cam.clear = CameraClear::SolidColor;
  cam.backgroundColor = Color(0, 0, 0);
  // Boxes in a row across the view: at 5 units the view is 2 * 5 * tan(fov / 2) high.
  const float halfHeight = 5 * std::tan(cam.fieldOfView * 0.5f * 3.14159265f / 180.0f);
  // World units that one pixel covers at the boxes' distance, which turns pixel columns into
  // positions and sizes.
  const float unitsPerPixel = 2 * halfHeight / H;
  const PlayArea play = renderer.playArea();
  const float centre = play.x + play.size.x * 0.5f;
  // The middles of the two bands, columns 54 and 265.
  const int bandCentres[] = {static_cast<int>(play.x) / 2, static_cast<int>(play.x + play.size.x + W) / 2};
  for (int px : {bandCentres[0], static_cast<int>(centre), bandCentres[1]}) {
    SceneObject& b = host.runtime().createObject("box");
    // The half moves from a column's left edge to its middle. Column 54 lies 105 pixels left of
    // the centre at 159.5, column 159 exactly on it.
    b.transform().setPosition({(px + 0.5f - centre) * unitsPerPixel, 0, 0});
    // Eight pixels wide means four to each side, so the probes six pixels away must miss the box.
    // It is kept very thin so that its side faces add next to nothing to its outline in the bands.
    b.addComponent<MeshView>(meshes::box({8 * unitsPerPixel, 8 * unitsPerPixel, 0.01f}), Material::make(Color(1, 0, 0), false));
  }
  host.step();
  const RenderImage img = renderer.readPixels();
  // Each box is where a view of the play area's height, centred on it, puts it: in the bands too.
  for (int px : {bandCentres[0], static_cast<int>(centre), bandCentres[1]}) {
    EXPECT_TRUE(near(img.pixel(px, H / 2), Color(1, 0, 0))) << "no box at x " << px;
    EXPECT_TRUE(near(img.pixel(px + 6, H / 2), Color(0, 0, 0))) << "a box wider than itself at x " << px;
    EXPECT_TRUE(near(img.pixel(px, H / 2 + 6), Color(0, 0, 0))) << "a box taller than itself at x " << px;
  }
}

}  // namespace
}  // namespace sky::test
