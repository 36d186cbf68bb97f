/*
 * Checks how rectangles are placed on a canvas that is 1080 wide at any screen size, and how
 * images and sliders limit their values. A test sets anchors, pivot and size on a box, then
 * compares world positions and corners, which are in canvas pixels. Where the screen changes size,
 * a frame is stepped before the layout is read again. Slider drags go through the scripted
 * pointer, in screen pixels at half the canvas scale.
 */
#include "UiFixture.h"
#include "platform/ui/Slider.h"

using namespace sky;
using namespace sky::test;

namespace {

struct Layout : ::testing::Test {
  HeadlessHost host;
  UiSystem& ui = host.runtime().install<UiSystem>(host.input(), false);
  Canvas& canvas = makeCanvas(host.runtime());

  // Both anchors are the same point, so sizeDelta is the box's full size. The position is set last
  // because it is measured from that anchor to the pivot.
  RectBox& anchored(const std::string& name, Vector2 anchor, Vector2 pivot, Vector2 pos, Vector2 size) {
    SceneObject& o = host.runtime().createObject(name, &canvas.transform());
    RectBox& r = o.addComponent<RectBox>();
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = pivot;
    r.sizeDelta = size;
    r.setAnchoredPosition(pos);
    return r;
  }
};

TEST_F(Layout, CanvasIs1080WideWithHeightByAspect) {
  EXPECT_EQ(Canvas::sizeForScreen({540, 960}), Vector2(1080, 1920));
  EXPECT_EQ(Canvas::sizeForScreen({1080, 2340}), Vector2(1080, 2340));
  EXPECT_EQ(Canvas::sizeForScreen({1000, 1000}), Vector2(1080, 1080));
  host.input().setScreenSize({400, 1000});
  host.step();
  EXPECT_EQ(canvas.size(), Vector2(1080, 2700));
  EXPECT_EQ(ui.screenToCanvas({200, 500}), Vector2(540, 1350));
}

TEST_F(Layout, AnchoredPanelsStayAtTheirEdgesOnAnyAspect) {
  RectBox& top = anchored("top", {0.5f, 1}, {0.5f, 1}, {0, -20}, {1080, 200});
  RectBox& bottom = anchored("bottom", {0.5f, 0}, {0.5f, 0}, {0, 0}, {1080, 400});
  RectBox& right = anchored("right", {1, 0.5f}, {1, 0.5f}, {-10, 0}, {100, 100});
  // Authored for 1080x1920.
  EXPECT_FLOAT_EQ(top.transform().position().y, 1900);
  // Canvas heights are 1920, 2340, 1440 and 1920 again. Returning to the first size shows that
  // repeated changes leave no drift.
  for (Vector2 screen : {Vector2(540, 960), Vector2(540, 1170), Vector2(600, 800), Vector2(540, 960)}) {
    host.input().setScreenSize(screen);
    host.step();
    float h = canvas.size().y;
    SCOPED_TRACE(h);
    EXPECT_NEAR(top.transform().position().y, h - 20, 1e-3);
    // Corner 2 is the top right one. With the pivot on the top edge, it has the same y as the
    // box's position.
    EXPECT_NEAR(worldCorners(top.transform())[2].y, h - 20, 1e-3);
    EXPECT_NEAR(bottom.transform().position().y, 0, 1e-3);
    EXPECT_NEAR(right.transform().position().x, 1070, 1e-3);
    EXPECT_NEAR(right.transform().position().y, h / 2, 1e-3);
    EXPECT_NEAR(top.anchoredPosition().y, -20, 1e-3);
  }
}

// The panel spans x 140 to 940 and y 1320 to 1920. Anchors at opposite corners stretch the fill
// over it, and the sizeDelta of -20 then takes 10 from each side, so its left edge is 150 and its
// top 1910.
TEST_F(Layout, StretchedBoxesFollowTheirParentAndChildrenKeepTheirPlaceInIt) {
  RectBox& panel = anchored("panel", {0.5f, 1}, {0.5f, 1}, {0, 0}, {800, 600});
  SceneObject& fillO = host.runtime().createObject("fill", &panel.transform());
  RectBox& fill = fillO.addComponent<RectBox>();
  fill.anchorMin = {0, 0};
  fill.anchorMax = {1, 1};
  fill.sizeDelta = {-20, -20};
  fill.setAnchoredPosition({0, 0});
  EXPECT_EQ(fill.size(), Vector2(780, 580));
  auto c = worldCorners(fill.transform());
  EXPECT_NEAR(c[0].x, 150, 1e-3);
  EXPECT_NEAR(c[2].y, 1910, 1e-3);
  host.input().setScreenSize({540, 1170});
  host.step();
  c = worldCorners(fill.transform());
  // The canvas is now 2340 high. The panel hangs from its top, so the fill's top moves up by 420
  // and its size stays the same.
  EXPECT_NEAR(c[2].y, 2330, 1e-3);
  EXPECT_NEAR(c[0].y, 2330 - 580, 1e-3);
}

TEST_F(Layout, WorldPositionsAreCanvasPixelsAndScaleShrinksTheRectangle) {
  RectBox& coin = anchored("coin", {0, 0}, {0.5f, 0.5f}, {300, 400}, {100, 100});
  EXPECT_EQ(coin.transform().position(), Vector3(300, 400, 0));
  // Moving the transform directly must show in the anchored position as well. With the anchor at
  // the canvas origin the two are equal.
  coin.transform().setPosition({500, 700, 0});
  EXPECT_EQ(coin.anchoredPosition(), Vector2(500, 700));
  coin.transform().setLocalScale({0.5f, 0.5f, 1});
  auto c = worldCorners(coin.transform());
  EXPECT_NEAR(c[0].x, 475, 1e-3);
  EXPECT_NEAR(c[2].y, 725, 1e-3);
  // At half scale the box covers 475 to 525 by 675 to 725. The second point, x 540, lies within
  // the unscaled box, so it fails unless the hit test applies the scale.
  EXPECT_TRUE(boxContains(coin.transform(), {520, 720}));
  EXPECT_FALSE(boxContains(coin.transform(), {540, 700}));
}

TEST_F(Layout, FillAmountAndSliderValueStayWithinZeroToOne) {
  SceneObject& o = host.runtime().createObject("bar", &canvas.transform());
  Image& img = o.addComponent<Image>();
  img.setFillAmount(1.7f);
  EXPECT_EQ(img.fillAmount(), 1.0f);
  img.setFillAmount(-0.2f);
  EXPECT_EQ(img.fillAmount(), 0.0f);

  RectBox& track = anchored("track", {0, 0}, {0, 0}, {100, 100}, {400, 40});
  Slider& s = track.object().addComponent<Slider>();
  float seen = -1;
  s.addValueHandler([&](float v) { seen = v; });
  s.setValue(2);
  EXPECT_EQ(s.value(), 1.0f);
  // The handler is given the limited value, not the 2 that was asked for.
  EXPECT_EQ(seen, 1.0f);
  // Dragging across the track sets the value by the pointer's place on it.
  host.script().press({(100 + 100) * 0.5f, 120 * 0.5f});
  host.step();
  // The track spans x 100 to 500. The press at 200 stands for 0.25 and the drag to 400 for (400 -
  // 100) / 400 = 0.75.
  host.script().moveTo({(100 + 300) * 0.5f, 120 * 0.5f});
  host.step();
  EXPECT_NEAR(s.value(), 0.75f, 1e-4);
  host.script().release();
  host.step();
  // This place would mean 0.05, but after the release the slider must no longer follow the
  // pointer.
  host.script().moveTo({(100 + 20) * 0.5f, 120 * 0.5f});
  host.step();
  EXPECT_NEAR(s.value(), 0.75f, 1e-4);
}

}  // namespace
