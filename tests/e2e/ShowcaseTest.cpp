// The showcase scenes as a player meets them: what they show is on screen and says how to use them.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "e2e/GameFixture.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "spline/RunnerNotice.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace skytoss::testing {
namespace {

using sky::Color;
using sky::RenderImage;

// Opens a showcase scene on an offscreen surface and checks its texts in two ways: their
// rectangles must lie on the screen, and hiding them must change the drawn pixels. open() comes
// first in a test, since the other helpers read the current host, UI and renderer.
class ShowcaseTest : public GameTest {
 protected:
  void TearDown() override {
    GameTest::TearDown();  // the host goes before the surface it draws on
    surface.reset();
  }
  void open(const std::string& scene) {
    openGame(5, surface.get());
    sky::SceneManager& scenes = sky::SceneManager::current();
    const int index = scenes.indexOf(scene);
    // Stops only open() when the scene is unknown; the calling test carries on.
    ASSERT_GE(index, 0) << scene;
    scenes.loadSceneNow(index);
    host->step(2);
  }
  void keep(const std::string& name) {
    // Writes a picture only when SKYTOSS_E2E_SHOTS names a directory, so ordinary runs leave no
    // files.
    if (const char* dir = std::getenv("SKYTOSS_E2E_SHOTS")) sky::Renderer::current().screenshot(std::string(dir) + "/" + name + ".png");
  }
  /// The shown texts (active, non-empty) with their rectangles in drawable pixels.
  struct Shown {
    std::string text;
    int x0, y0, x1, y1;
  };
  std::vector<Shown> shownTexts() {
    std::vector<Shown> out;
    const sky::UiSystem& ui = sky::UiSystem::current();
    // Canvas units to pixels: with a screen 540 wide and a canvas 1080 wide the scale is 0.5, and
    // a corner at x = 400 lands on pixel 200.
    const float scale = ui.screenSize().x / ui.canvasSize().x;
    for (sky::Component* c : host->runtime().liveComponents())
      if (auto* t = dynamic_cast<sky::Text*>(c); t && t->activeAndEnabled() && !t->text.empty()) {
        // Corners 0 and 2 are opposite ones, the lower and the upper bounds, which is enough for
        // an upright rectangle.
        const auto corners = sky::worldCorners(t->transform());
        out.push_back({t->text, int(corners[0].x * scale), int(corners[0].y * scale), int(corners[2].x * scale),
                       int(corners[2].y * scale)});
      }
    return out;
  }
  int countShown(const std::string& part) {
    int n = 0;
    // Adds one for each text containing `part`, however often it occurs within that text.
    for (const Shown& s : shownTexts()) n += s.text.find(part) != std::string::npos;
    return n;
  }
  /// Whether a text containing `part` is shown wholly on screen and draws pixels there.
  void expectShown(const std::string& part) {
    // Read before anything is hidden: this is the reference for the pixel comparison below.
    const RenderImage img = sky::Renderer::current().readPixels();
    for (const Shown& s : shownTexts()) {
      // Only the first text that matches is examined; the return at the end of this loop body
      // skips later ones.
      if (s.text.find(part) == std::string::npos) continue;
      EXPECT_GE(s.x0, 0) << s.text;
      EXPECT_GE(s.y0, 0) << s.text;
      EXPECT_LE(s.x1, img.width) << s.text;
      EXPECT_LE(s.y1, img.height) << s.text;
      // Something of it is drawn: hiding it changes the frame inside its rectangle.
      int changed = 0;
      // Hides all active texts with the same string, so that a duplicate lying on top cannot keep
      // the pixels unchanged.
      for (sky::Component* c : host->runtime().liveComponents())
        if (auto* t = dynamic_cast<sky::Text*>(c); t && t->activeAndEnabled() && t->text == s.text) t->setEnabled(false);
      sky::Renderer::current().drawFrame();
      const RenderImage without = sky::Renderer::current().readPixels();
      for (sky::Component* c : host->runtime().liveComponents())
        if (auto* t = dynamic_cast<sky::Text*>(c); t && t->text == s.text) t->setEnabled(true);
      sky::Renderer::current().drawFrame();  // the frame as it was, for the next look
      // Clamped to the image because the bounds checks above are not fatal: a text partly off
      // screen still gets here and must not be read outside the frame.
      for (int y = std::max(0, s.y0); y < std::min(img.height, s.y1); ++y)
        for (int x = std::max(0, s.x0); x < std::min(img.width, s.x1); ++x) changed += img.pixel(x, y) != without.pixel(x, y);
      EXPECT_GT(changed, 20) << "'" << s.text << "' draws nothing";
      return;
    }
    // Reached only when nothing matched; the failure lists what was shown instead.
    std::string all;
    for (const Shown& s : shownTexts()) all += " [" + s.text + "]";
    ADD_FAILURE() << "no text with '" << part << "' is shown; shown:" << all;
  }

  // Made before the test body runs and lent to the host as a plain pointer, so it has to outlive
  // the host.
  std::unique_ptr<sky::RenderSurface> surface = sky::createOffscreenSurface(540, 960);
};

TEST_F(ShowcaseTest, TheRunnerShowsItsCounterSaysWhenAWallStopsItAndRestarts) {
  open("runner");
  keep("runner-start");
  expectShown("0/35");
  expectShown("drag or A/D to steer");
  EXPECT_EQ(countShown("A wall stopped you"), 0);
  // Left alone, the runner runs into the first wall across its lane.
  RunnerNotice* notice = nullptr;
  for (sky::Component* c : host->runtime().liveComponents())
    if (auto* n = dynamic_cast<RunnerNotice*>(c)) notice = n;
  ASSERT_NE(notice, nullptr);
  // The bound of 60 * 40 = 2400 keeps the test from running forever if the runner meets no wall.
  ASSERT_TRUE(host->runUntil([&] { return notice->stoppedAtWall(); }, 60 * 40)) << "the runner never met a wall";
  host->step();
  keep("runner-wall");
  expectShown("A wall stopped you");
  expectShown("RESTART");
  sky::Button* restart = notice->restartButton->component<sky::Button>();
  ASSERT_NE(restart, nullptr);
  // Clicks the button directly, so this covers what the restart does, not whether a pointer can
  // reach the button.
  restart->click();
  host->step(3);
  EXPECT_EQ(countShown("A wall stopped you"), 0);
  // The counter must be back at its opening text, which shows that the restart reset the run as
  // well as removing the notice.
  expectShown("0/35");
}

TEST_F(ShowcaseTest, TheAimingAndPlacementScenesSayWhatTheyShow) {
  for (const char* scene : {"aiming", "placement"}) {
    SCOPED_TRACE(scene);
    // Each pass opens a new game on the same surface, so the second scene does not build on the
    // first one's state.
    open(scene);
    keep(std::string(scene) + "-start");
    // Converting one side to std::string compares the characters; two const char* would compare
    // addresses.
    expectShown(scene == std::string("aiming") ? "Aiming:" : "Placement:");
  }
}

}  // namespace
}  // namespace skytoss::testing
