// The user interface drawn by the GL renderer on an offscreen surface, checked by its pixels.
#include <memory>

#include "UiFixture.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"

using namespace sky;
using namespace sky::test;

namespace {

// Member order matters here: the surface is built before the host and the renderer takes its raw
// pointer, so the surface also outlives both when members are destroyed in reverse. The tests
// share one path: build objects on the canvas, call frame(), then judge the image with count() or
// at().
struct UiRender : ::testing::Test {
  static constexpr int W = 216, H = 384;  // 1080x1920 canvas pixels at a fifth
  std::unique_ptr<RenderSurface> surface = createOffscreenSurface(W, H);
  HeadlessHost host;
  Renderer& renderer = host.runtime().install<Renderer>(host.input(), RenderBackendKind::Gl, surface.get());
  UiSystem& ui = host.runtime().install<UiSystem>(host.input(), true);
  Canvas& canvas = makeCanvas(host.runtime());
  UiBuilder build{host.runtime(), canvas};

  // The step comes first, so changes made to components since the last call are in the image that
  // is read back.
  RenderImage frame() {
    host.step();
    return renderer.readPixels();
  }
  // Pixels of a canvas rectangle (lo..hi in canvas pixels) that pass `test`, and those outside it.
  template <class F>
  std::pair<int, int> count(const RenderImage& img, Vector2 lo, Vector2 hi, F test) {
    int in = 0, out = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        // A pixel is judged by its centre: x = 0 stands for canvas 2.5 and x = 215 for 1077.5.
        // Rectangle edges at multiples of 5 never meet a centre, so 340..740 takes pixels 68 to
        // 147, exactly 80.
        float cx = (x + 0.5f) * 5, cy = (y + 0.5f) * 5;
        bool inside = cx >= lo.x && cx <= hi.x && cy >= lo.y && cy <= hi.y;
        if (test(img.pixel(x, y))) ++(inside ? in : out);
      }
    return {in, out};
  }
  // The division truncates, so {300, 960} reads pixel (60, 192). Points must lie below 1080 and
  // 1920, or the index passes the last column or row.
  Color at(const RenderImage& img, Vector2 canvasPoint) {
    return img.pixel(static_cast<int>(canvasPoint.x / 5), static_cast<int>(canvasPoint.y / 5));
  }
};

bool isDark(Color c) { return c.r < 0.5f && c.g < 0.5f && c.b < 0.5f; }
bool isRed(Color c) { return c.r > 0.7f && c.g < 0.3f && c.b < 0.3f; }

TEST_F(UiRender, HelloDrawsDarkPixelsInsideItsRectangleOnly) {
  // The white backdrop is needed because an undrawn frame is black, and all of it would pass
  // isDark.
  build.image("background", {540, 960}, {1080, 1920}, Color::white());
  Text& t = build.box("hello", {540, 960}, {700, 240}).addComponent<Text>();
  t.text = "Hello";
  t.fontSize = 150;
  t.color = Color::black();
  t.alignment = TextAlign::MiddleCenter;
  auto [in, out] = count(frame(), {190, 840}, {890, 1080}, isDark);
  EXPECT_GT(in, 150);             // the five letters' strokes...
  // The box covers 140 x 48 pixels, so the limit is 3360, half of its area.
  EXPECT_LT(in, 140 * 48 / 2);   // ...not solid glyph boxes
  EXPECT_EQ(out, 0);
  // Emptied, it draws nothing.
  t.text = "";
  EXPECT_EQ(count(frame(), {190, 840}, {890, 1080}, isDark).first, 0);
}

TEST_F(UiRender, AFilledImageCoversItsFillAmount) {
  struct Case {
    const char* what;
    ImageFill fill;
    // The meaning depends on the fill: 0 is left for horizontal and bottom for vertical, 1 is
    // right for horizontal.
    int origin;
    Vector2 covered, uncovered;  // canvas points inside the 400x400 box centred at (540, 960)
  } cases[] = {
      {"horizontal from the left", ImageFill::Horizontal, 0, {400, 960}, {680, 960}},
      {"horizontal from the right", ImageFill::Horizontal, 1, {680, 960}, {400, 960}},
      {"vertical from the bottom", ImageFill::Vertical, 0, {540, 820}, {540, 1100}},
      {"radial clockwise from the bottom", ImageFill::Radial, 0, {400, 1100}, {680, 820}},
  };
  Image& img = build.image("bar", {540, 960}, {400, 400}, Color::red());
  img.setFillAmount(0.5f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    img.fill = c.fill;
    img.fillOrigin = c.origin;
    RenderImage px = frame();
    auto [in, out] = count(px, {340, 760}, {740, 1160}, isRed);
    EXPECT_EQ(out, 0);
    // Half of 6400 is 3200, and the tolerance of 320 allows four columns of 80 pixels for edge
    // rounding.
    EXPECT_NEAR(in, 80 * 80 / 2, 80 * 4);  // the box is 80x80 pixels
    // The area is the same whichever half is filled, so these two points tell the correct side
    // from the opposite one.
    EXPECT_TRUE(isRed(at(px, c.covered)));
    EXPECT_FALSE(isRed(at(px, c.uncovered)));
  }
  img.setFillAmount(0);
  EXPECT_EQ(count(frame(), {0, 0}, {1080, 1920}, isRed).first, 0);
}

TEST_F(UiRender, APanelMovedToMinus1500DrawsNothingOnScreen) {
  SceneObject& panel = build.box("bottomPanel", {540, 300}, {1080, 600});
  panel.addComponent<Image>().color = Color::red();
  build.image("buy", {540, 300}, {300, 120}, Color::white(), &panel.transform());
  // The panel covers 216 x 120 pixels and its white child hides 60 x 24 of them, so 1000 is a
  // loose lower bound proving that it was visible before the move.
  EXPECT_GT(count(frame(), {0, 0}, {1080, 600}, isRed).first, 1000);
  panel.transform().setPosition({540, -1500, 0});
  // Any colour counts, not just red, so the white child would be noticed if it stayed behind when
  // its parent moved.
  auto nonBlack = [](Color c) { return c.r > 0.05f || c.g > 0.05f || c.b > 0.05f; };
  auto [in, out] = count(frame(), {0, 0}, {1080, 1920}, nonBlack);
  EXPECT_EQ(in + out, 0);
}

TEST_F(UiRender, ATintedImageTakesItsColourAndADisabledButtonItsTint) {
  Image& panel = build.image("buyPanel", {300, 960}, {300, 300}, Color(0.2f, 0.6f, 0.9f));
  Button& b = build.button("upgrade", {800, 960}, {300, 300});
  b.disabledColor = Color(0.5f, 0.5f, 0.5f, 1);
  RenderImage px = frame();
  Color c = at(px, {300, 960});
  EXPECT_NEAR(c.r, 0.2f, 0.03f);
  EXPECT_NEAR(c.g, 0.6f, 0.03f);
  EXPECT_NEAR(c.b, 0.9f, 0.03f);
  EXPECT_NEAR(at(px, {800, 960}).r, 1.0f, 0.03f);
  panel.color = Color(1, 0.5f, 0);
  b.interactable = false;
  px = frame();
  EXPECT_NEAR(at(px, {300, 960}).g, 0.5f, 0.03f);
  EXPECT_NEAR(at(px, {300, 960}).b, 0.0f, 0.03f);
  // A white button under a 0.5 tint gives 0.5; while it was enabled the same point read 1.0.
  EXPECT_NEAR(at(px, {800, 960}).r, 0.5f, 0.03f);
}

TEST_F(UiRender, ALaterSiblingDrawsOverAnEarlierOne) {
  Image& first = build.image("icon0", {540, 960}, {400, 400}, Color::red());
  Image& second = build.image("icon1", {640, 960}, {400, 400}, Color::blue());
  // The icons span x 340..740 and 440..840, so 590 is the middle of the strip they share.
  Vector2 overlap{590, 960};
  EXPECT_GT(at(frame(), overlap).b, 0.9f);
  // Moving an icon last among its siblings brings it to the front.
  first.transform().setAsLastSibling();
  EXPECT_TRUE(isRed(at(frame(), overlap)));
  // Children draw over their parent.
  build.image("block", {590, 960}, {100, 100}, Color::green(), &second.transform());
  // The green child has to travel with its parent: red here would mean the parent stayed behind,
  // blue that the child was drawn beneath it.
  second.transform().setAsLastSibling();
  Color c = at(frame(), overlap);
  EXPECT_GT(c.g, 0.9f);
  EXPECT_LT(c.r, 0.1f);
}

}  // namespace
