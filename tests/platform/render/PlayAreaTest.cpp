// A wide drawable keeps the portrait game in a centred play area; the bands beside it show the sky.
#include <gtest/gtest.h>

#include "platform/render/Overlay.h"
#include "platform/render/PlayArea.h"
#include "platform/render/RenderSettings.h"
#include "RenderFixture.h"

namespace sky::test {
namespace {

// The width is the height times 9/16 rounded to the nearest pixel, and the left edge is half the
// remainder rounded down. For 1920 x 1080 that is 607.5, so 608, and (1920 - 608) / 2 = 656. For
// 1000 x 1000 it is 562.5, so 563, and 218.5 becomes 218.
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
    // A widest aspect of 0 turns the limit off.
    EXPECT_EQ(playAreaOf(c.drawable, 0).size, c.drawable);  // no limit
  }
}

// The surface is declared before the host because members are destroyed in reverse order and the
// renderer draws to it through a plain pointer. At this size the play area is 101 pixels wide (180
// * 9/16 = 101.25) and starts at x 109.
struct WideRender : ::testing::Test {
  static constexpr int W = 320, H = 180;  // 16:9, a landscape desktop in small
  std::unique_ptr<RenderSurface> surface = createOffscreenSurface(W, H);
  HeadlessHost host;
  Renderer& renderer = host.runtime().install<Renderer>(host.input(), RenderBackendKind::Gl, surface.get());
  void SetUp() override { renderer.setWidestAspect(9.0f / 16.0f); }
};

TEST_F(WideRender, TheGameSeesAPortraitScreenAndItsOverlayFillsOnlyTheCentre) {
  const PlayArea play = playAreaOf({W, H}, 9.0f / 16.0f);
  EXPECT_EQ(renderer.playArea().x, play.x);
  EXPECT_EQ(renderer.drawableSize(), play.size);
  // Input reports the play area as the screen, so game code never sees the bands. The output size
  // alone keeps the full width.
  EXPECT_EQ(host.input().screenSize(), play.size);
  EXPECT_EQ(renderer.outputSize(), Vector2(W, H));
  SceneObject& o = host.runtime().createObject("camera");
  o.transform().setPosition({0, 0, -5});
  Camera& cam = o.addComponent<Camera>();
  cam.clear = CameraClear::Sky;
  // One colour throughout, so a band pixel must be plain blue wherever it is probed.
  RenderSettings::current().sky = Material::skyGradient(Color(0, 0, 1), Color(0, 0, 1), Color(0, 0, 1));
  // A quad over the whole canvas, as a full-screen panel of the user interface would be.
  Overlay& overlay = renderer.overlay();
  // The canvas height follows the play area's aspect, which keeps canvas units square.
  overlay.setCanvasSize({1080, 1080 * H / play.size.x});
  overlay.addPainter([](Overlay& ov) { ov.submitRect({{0, 0}, ov.canvasSize()}, Color(1, 0, 0)); });
  host.step();
  RenderImage img = renderer.readPixels();
  ASSERT_EQ(img.width, W);
  ASSERT_EQ(img.height, H);
  // The right edge is exclusive: the panel fills columns 109 to 209, and 108 and 210 must already
  // show sky.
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
  // Columns 108 and 110 lie on either side of the seam. A band drawn with its own view of the sky
  // would show a jump in the gradient there.
  for (int y = 2; y < H; y += 20) EXPECT_TRUE(near(img.pixel(left - 1, y), img.pixel(left + 1, y), 0.04f)) << y;
  EXPECT_GT(img.pixel(2, H - 2).b, img.pixel(2, 2).b);  // a gradient, not one colour
}

}  // namespace
}  // namespace sky::test
