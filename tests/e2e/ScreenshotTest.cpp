// The first drawn frame of each level scene: the gauge, both characters and the shop can be seen.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/GameFixture.h"
#include "level_play/PowerBar.h"
#include "level_play/SlimCharacter.h"
#include "level_play/StrongCharacter.h"
#include "level_play/TheSeesaw.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshView.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/UiSystem.h"
#include "screens/UIController.h"

namespace skytoss::testing {
namespace {

using sky::Color;
using sky::RenderImage;

/// A screen rectangle in drawable pixels, origin bottom-left, max exclusive.
struct Region {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int area() const { return std::max(0, x1 - x0) * std::max(0, y1 - y0); }
  bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  bool overlaps(const Region& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  Region clippedTo(int w, int h) const { return {std::max(x0, 0), std::max(y0, 0), std::min(x1, w), std::min(y1, h)}; }
  std::string text() const {
    return "x " + std::to_string(x0) + ".." + std::to_string(x1) + ", y " + std::to_string(y0) + ".." + std::to_string(y1);
  }
};

/// Something drawn on the screen: how to hide and show it, where it should be and in which colours.
struct Drawn {
  std::string what;
  Region region;                  // unclipped, from the object's own bounds
  std::vector<Color> colours;     // its materials' colours
  std::function<void(bool)> show;
};

/// Whether a drawn pixel is `c` under some lighting (a brightness scale), within a tolerance.
bool shadeOf(Color p, Color c) {
  const float cc = c.r * c.r + c.g * c.g + c.b * c.b;
  if (cc < 0.03f) return std::max({p.r, p.g, p.b}) < 0.2f;
  const float s = (p.r * c.r + p.g * c.g + p.b * c.b) / cc;
  if (s < 0.35f || s > 1.6f) return false;
  return std::fabs(p.r - s * c.r) < 0.1f && std::fabs(p.g - s * c.g) < 0.1f && std::fabs(p.b - s * c.b) < 0.1f;
}

bool differs(Color a, Color b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) > 0.04f;
}

/// WCAG relative luminance and contrast ratio (1 to 21) of two colours.
float luminance(Color c) {
  auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float contrast(Color a, Color b) {
  const float la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

/// The meshes drawn for an object and its active children, with their projected bounds.
Drawn meshesOf(const std::string& what, sky::SceneObject& root, const sky::Camera& cam) {
  Drawn d;
  d.what = what;
  std::vector<sky::Component*> views;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  auto add = [&](sky::Component& view, const sky::MeshData& mesh, const sky::Material& material) {
    views.push_back(&view);
    d.colours.push_back(material.color);
    for (const sky::Vector3& v : mesh.positions) {
      const sky::Vector3 s = cam.worldToScreenPoint(view.transform().transformPoint(v));
      if (s.z <= cam.nearClip) continue;  // behind the camera: not drawn
      x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
  };
  for (sky::MeshView* m : root.componentsInChildren<sky::MeshView>())
    if (m->activeAndEnabled() && m->mesh && m->material) add(*m, *m->mesh, *m->material);
  for (sky::SkinnedMeshView* m : root.componentsInChildren<sky::SkinnedMeshView>())
    if (m->activeAndEnabled() && m->material) add(*m, *m->meshData(), *m->material);
  d.region = {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(x1)) + 1,
              static_cast<int>(std::ceil(y1)) + 1};
  d.show = [views](bool on) {
    for (sky::Component* v : views) v->setEnabled(on);
  };
  return d;
}

/// A widget's background, with its rectangle carried from canvas to drawable pixels.
Drawn widgetOf(const std::string& what, sky::SceneObject& widget) {
  Drawn d;
  d.what = what;
  const sky::UiSystem& ui = sky::UiSystem::current();
  const float scale = ui.screenSize().x / ui.canvasSize().x;
  const auto corners = sky::worldCorners(widget.transform());
  d.region = {static_cast<int>(std::floor(corners[0].x * scale)), static_cast<int>(std::floor(corners[0].y * scale)),
              static_cast<int>(std::ceil(corners[2].x * scale)), static_cast<int>(std::ceil(corners[2].y * scale))};
  sky::Image* image = widget.component<sky::Image>();
  if (image) d.colours.push_back(image->color);
  d.show = [image](bool on) {
    if (image) image->setEnabled(on);
  };
  return d;
}

/// The columns of `img` that the game was drawn in.
RenderImage crop(const RenderImage& img, const sky::PlayArea& play) {
  RenderImage out;
  out.width = static_cast<int>(play.size.x);
  out.height = img.height;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  const int x0 = static_cast<int>(play.x);
  for (int y = 0; y < img.height; ++y)
    std::copy_n(&img.rgba[(static_cast<size_t>(y) * img.width + x0) * 4], out.width * 4,
                &out.rgba[static_cast<size_t>(y) * out.width * 4]);
  return out;
}

/// A level scene on a screen: the portrait window, a phone and a landscape desktop.
using Shot = std::tuple<int, ScreenSize>;

class ScreenshotTest : public GameTest, public ::testing::WithParamInterface<Shot> {
 protected:
  void TearDown() override {
    GameTest::TearDown();  // the host goes before the surface it draws on
    surface.reset();
  }

  ScreenSize size = std::get<1>(GetParam());
  std::unique_ptr<sky::RenderSurface> surface = sky::createOffscreenSurface(size.width, size.height);
};

TEST_P(ScreenshotTest, FirstFrameShowsTheGaugeBothCharactersAndTheShop) {
  const int scene = std::get<0>(GetParam());
  openGame(7, surface.get());
  // A player past level 1, where the shop is shown, whose next level scene is this one.
  startPastTheFirstLevel(scene);
  ASSERT_TRUE(runUntilLoaded([&] { return sky::SceneManager::current().activeSceneIndex() == scene; }));
  host->step();  // the level scene's objects came in at the end of the last frame; this one draws them

  sky::Renderer& renderer = sky::Renderer::current();
  const RenderImage whole = renderer.readPixels();
  ASSERT_EQ(whole.width, size.width);
  ASSERT_EQ(whole.height, size.height);
  // SKYTOSS_E2E_SHOTS=DIR keeps the frames for a look when a check fails.
  if (const char* dir = std::getenv("SKYTOSS_E2E_SHOTS"))
    renderer.screenshot(std::string(dir) + "/level" + std::to_string(scene) + "-" + size.name + ".png");
  // The game is drawn in a portrait strip; what it sees of the screen is that strip.
  const sky::PlayArea play = renderer.playArea();
  EXPECT_LE(play.size.x / play.size.y, 9.0f / 16.0f + 0.01f);
  EXPECT_EQ(renderer.drawableSize(), play.size);
  const RenderImage frame = crop(whole, play);
  const int w = frame.width, h = frame.height;
  sky::Runtime& rt = host->runtime();
  const sky::Camera* cam = sky::drawingCamera(rt);
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(skytoss::PowerBar::instance.tryGet(), nullptr);
  ASSERT_NE(skytoss::SlimCharacter::instance.tryGet(), nullptr);
  ASSERT_NE(skytoss::UIController::instance.tryGet(), nullptr);
  skytoss::StrongCharacter* strong = rt.firstActive<skytoss::StrongCharacter>();
  ASSERT_NE(strong, nullptr);

  skytoss::TheSeesaw* seesaw = rt.firstActive<skytoss::TheSeesaw>();
  ASSERT_NE(seesaw, nullptr);
  ASSERT_TRUE(skytoss::UIController::instance->bottomPanel->activeInHierarchy());

  std::vector<Drawn> items{meshesOf("the power gauge", skytoss::PowerBar::instance->object(), *cam),
                           meshesOf("the strong character", strong->object(), *cam),
                           meshesOf("the flyer", skytoss::SlimCharacter::instance->object(), *cam),
                           widgetOf("the shop panel", *skytoss::UIController::instance->bottomPanel)};
  for (Drawn& d : items) {
    SCOPED_TRACE(d.what + " at " + d.region.text() + " on a " + std::to_string(w) + "x" + std::to_string(h) + " frame");
    ASSERT_FALSE(d.colours.empty());
    const Region onScreen = d.region.clippedTo(w, h);
    EXPECT_EQ(onScreen.area(), d.region.area()) << "not wholly in view";
    // What the frame looks like without it tells which pixels it makes.
    d.show(false);
    renderer.drawFrame();
    const RenderImage withoutWhole = renderer.readPixels();
    const RenderImage without = crop(withoutWhole, play);
    d.show(true);
    int besideThePlayArea = 0;  // the game's own things stay in the strip; only the scenery goes on
    for (int y = 0; y < whole.height; ++y)
      for (int x = 0; x < whole.width; ++x)
        if ((x < play.x || x >= play.x + play.size.x) && differs(whole.pixel(x, y), withoutWhole.pixel(x, y)))
          ++besideThePlayArea;
    EXPECT_EQ(besideThePlayArea, 0) << "it is drawn beside the play area";
    int inside = 0, outside = 0, ownColour = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Color p = frame.pixel(x, y);
        if (!differs(p, without.pixel(x, y))) continue;
        if (!onScreen.contains(x, y)) {
          ++outside;
          continue;
        }
        ++inside;
        ownColour += std::any_of(d.colours.begin(), d.colours.end(), [&](Color c) { return shadeOf(p, c); });
      }
    EXPECT_GE(inside, onScreen.area() / 5) << "it shows on too little of its own bounds: covered, or not drawn";
    EXPECT_LE(outside, inside / 100) << "it changes the frame away from where its bounds say it is";
    EXPECT_GE(ownColour, inside / 2) << "its pixels are mostly not its own colours";
  }
  const Region flyer = items[2].region;
  const Region plank = meshesOf("the seesaw", seesaw->object(), *cam).region;
  EXPECT_TRUE(flyer.overlaps(plank)) << "the flyer at " << flyer.text() << " is not on the seesaw at " << plank.text();

  // The shop reads on every level: white labels on each category's colour, and the panel's edge apart
  // from the level behind it (compared just inside and just outside its top edge).
  for (const Color& c : skytoss::UIController::instance->itemBgColors)
    EXPECT_GE(contrast(c, Color::white()), 3.0f) << "white text on a category colour";
  {
    const Region panel = items[3].region;
    float worst = 100;
    for (int x = panel.x0 + (panel.x1 - panel.x0) / 4; x < panel.x1 - (panel.x1 - panel.x0) / 4; x += 3) {
      const Color inside = frame.pixel(x, panel.y1 - 3), outside = frame.pixel(x, std::min(h - 1, panel.y1 + 2));
      worst = std::min(worst, contrast(inside, outside));
    }
    EXPECT_GE(worst, 2.0f) << "the shop panel's edge melts into the level";
  }

  // Drawing again with everything shown gives the same frame, so the differences above are the items'.
  renderer.drawFrame();
  const RenderImage again = renderer.readPixels();
  EXPECT_EQ(again.rgba, whole.rgba);
  EXPECT_TRUE(sky::Log::errors().empty()) << sky::Log::errors().front();
}

INSTANTIATE_TEST_SUITE_P(LevelScenes, ScreenshotTest,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4),
                                            ::testing::Values(ScreenSize{"portrait", 540, 960},
                                                              ScreenSize{"phone", 390, 844},
                                                              ScreenSize{"landscape", 1920, 1080})),
                         [](const ::testing::TestParamInfo<Shot>& p) {
                           return "Level" + std::to_string(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
                         });


/// The offscreen surface under a size of the test's choosing: the same frame can be drawn as if the
/// drawable were only the play area.
class SizedView final : public sky::RenderSurface {
 public:
  explicit SizedView(sky::RenderSurface& real) : size(real.drawableSize()), real_(real) {}
  void makeCurrent() override { real_.makeCurrent(); }
  sky::Vector2 drawableSize() const override { return size; }
  void present() override {}
  bool visible() const override { return false; }
  sky::Vector2 size;

 private:
  sky::RenderSurface& real_;
};

/// A level scene on a screen wider than the portrait play area: a desktop and a phone held sideways.
class WideSceneTest : public GameTest, public ::testing::WithParamInterface<Shot> {
 protected:
  void TearDown() override {
    GameTest::TearDown();
    view.reset();
    surface.reset();
  }

  ScreenSize size = std::get<1>(GetParam());
  std::unique_ptr<sky::RenderSurface> surface = sky::createOffscreenSurface(size.width, size.height);
  std::unique_ptr<SizedView> view = std::make_unique<SizedView>(*surface);
};

TEST_P(WideSceneTest, TheWorldGoesOnBesideThePlayAreaWhichShowsWhatItWouldAlone) {
  const int scene = std::get<0>(GetParam());
  openGame(7, view.get());
  startPastTheFirstLevel(scene);
  ASSERT_TRUE(runUntilLoaded([&] { return sky::SceneManager::current().activeSceneIndex() == scene; }));
  host->step();

  sky::Renderer& renderer = sky::Renderer::current();
  const RenderImage whole = renderer.readPixels();
  ASSERT_EQ(whole.width, size.width);
  ASSERT_EQ(whole.height, size.height);
  if (const char* dir = std::getenv("SKYTOSS_E2E_SHOTS"))
    renderer.screenshot(std::string(dir) + "/wide-level" + std::to_string(scene) + "-" + size.name + ".png");
  const sky::PlayArea play = renderer.playArea();
  ASSERT_TRUE(play.narrowed({static_cast<float>(size.width), static_cast<float>(size.height)}));
  const int left = static_cast<int>(play.x), right = left + static_cast<int>(play.size.x);

  // The same frame with no scenery: what the sides would show if they held only the sky.
  std::vector<sky::Component*> scenery;
  for (sky::Component* c : host->runtime().liveComponents())
    if ((dynamic_cast<sky::MeshView*>(c) || dynamic_cast<sky::SkinnedMeshView*>(c)) && c->activeAndEnabled())
      scenery.push_back(c);
  ASSERT_FALSE(scenery.empty());
  for (sky::Component* c : scenery) c->setEnabled(false);
  renderer.drawFrame();
  const RenderImage skyOnly = renderer.readPixels();
  for (sky::Component* c : scenery) c->setEnabled(true);
  struct Side {
    const char* name;
    int x0, x1;
  } sides[] = {{"left", 0, left}, {"right", right, size.width}};
  for (const Side& side : sides) {
    int pixels = 0, scenic = 0;
    for (int y = 0; y < size.height; ++y)
      for (int x = side.x0; x < side.x1; ++x) {
        ++pixels;
        scenic += differs(whole.pixel(x, y), skyOnly.pixel(x, y));
      }
    std::printf("%s side: %d of %d pixels show scenery\n", side.name, scenic, pixels);
    EXPECT_GE(scenic, pixels / 10) << "the " << side.name << " side shows " << scenic << " of " << pixels
                                  << " pixels of scenery: little but sky beside the play area";
    EXPECT_TRUE(differs(skyOnly.pixel((side.x0 + side.x1) / 2, size.height - 2), Color(0, 0, 0)))
        << "the " << side.name << " side has no sky";
  }

  // The play area drawn alone, on a drawable of its own size, is what the wide frame has in its columns.
  view->size = play.size;
  renderer.drawFrame();
  const RenderImage alone = renderer.readPixels();
  ASSERT_EQ(alone.width, static_cast<int>(play.size.x));
  ASSERT_EQ(renderer.playArea().size, play.size);
  const RenderImage strip = crop(whole, play);
  int unlike = 0, unlikeInTheMiddle = 0;
  const int middle = strip.width / 2;
  for (int y = 0; y < strip.height; ++y)
    for (int x = 0; x < strip.width; ++x)
      if (differs(strip.pixel(x, y), alone.pixel(x, y))) {
        ++unlike;
        unlikeInTheMiddle += x == middle;
      }
  std::printf("%d of %d pixels of the play area differ from it alone\n", unlike, strip.width * strip.height);
  EXPECT_EQ(unlikeInTheMiddle, 0) << "the play area's middle column differs from its picture alone";
  EXPECT_LE(unlike, strip.width * strip.height / 1000) << unlike << " pixels of the play area differ from its picture alone";
  view->size = {static_cast<float>(size.width), static_cast<float>(size.height)};
  renderer.drawFrame();
  EXPECT_EQ(renderer.readPixels().rgba, whole.rgba) << "the wide frame did not come back the same";
  EXPECT_TRUE(sky::Log::errors().empty()) << sky::Log::errors().front();
}

INSTANTIATE_TEST_SUITE_P(LevelScenes, WideSceneTest,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4),
                                            ::testing::Values(ScreenSize{"desktop", 1920, 1080},
                                                              ScreenSize{"sideways", 844, 390})),
                         [](const ::testing::TestParamInfo<Shot>& p) {
                           return "Level" + std::to_string(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
                         });

}  // namespace
}  // namespace skytoss::testing
