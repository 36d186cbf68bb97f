// Pictures of the flight and the reward of each level on each screen size, checked by their regions:
// texts stay inside their panels, the reward card is wholly in view, and the world never shows through
// the HUD.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/Bot.h"
#include "e2e/GameFixture.h"
#include "level_play/PowerBar.h"
#include "level_play/SlimCharacter.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshView.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "progression/MoneyEarnSystem.h"
#include "screens/UIController.h"

namespace skytoss::testing {
namespace {

using sky::Color;
using sky::RenderImage;

// Plays one level scene per screen size with a bot and checks the picture when the flight and the
// reward come. The bot's callback draws a frame, maps widgets to pixel rectangles and compares
// these with their panels and the screen. It then draws the same moment twice, with the world and
// without it, and compares the pixels of the coin counter. The callback runs inside the bot's
// play, so whatever a check changes in the scene has to be put back before it returns.
struct Rect {
  float x0, y0, x1, y1;
  bool inside(const Rect& o, float slack = 2) const {
    return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
  }
};

/// A widget's rectangle in drawable pixels of the play area.
Rect rectOf(const sky::Transform& t) {
  const sky::UiSystem& ui = sky::UiSystem::current();
  // One factor serves both axes, taken from the widths. With a canvas 1080 units wide on a 540
  // pixel screen it is 0.5, so a corner at (200, 300) lands on pixel (100, 150).
  const float k = ui.screenSize().x / ui.canvasSize().x;
  const auto c = sky::worldCorners(t);
  // Corners 0 and 2 are opposite ones. Rect::inside needs x0 <= x1 and y0 <= y1, so corner 0 has
  // to be the low one on both axes.
  return {c[0].x * k, c[0].y * k, c[2].x * k, c[2].y * k};
}

using Moment = std::tuple<int, ScreenSize>;

class MomentsTest : public GameTest, public ::testing::WithParamInterface<Moment> {
 protected:
  // The game was opened on a raw pointer to the surface, so the base teardown runs first and the
  // surface goes last.
  void TearDown() override {
    GameTest::TearDown();
    surface.reset();
  }

  /// Every shown text lies inside the nearest panel (an ancestor with an image) around it, and on screen.
  void expectTextsInsideTheirPanels(const std::string& when) {
    const sky::Vector2 screen = sky::Renderer::current().drawableSize();
    const Rect all{0, 0, screen.x, screen.y};
    for (sky::Component* c : host->runtime().liveComponents()) {
      auto* text = dynamic_cast<sky::Text*>(c);
      if (!text || !text->activeAndEnabled() || text->text.empty()) continue;
      const Rect r = rectOf(text->transform());
      // The walk up stops at the first ancestor with an active image, so panels further out are
      // not compared. A text with no such ancestor gets the screen check alone.
      for (sky::Transform* up = text->transform().parent(); up; up = up->parent())
        if (auto* panel = up->object().component<sky::Image>(); panel && panel->activeAndEnabled()) {
          EXPECT_TRUE(r.inside(rectOf(*up))) << when << ": '" << text->text << "' runs past its panel '"
                                             << up->object().name() << "'";
          break;
        }
      // On a screen 960 high, a text from y 980 on counts as slid away and is skipped. One from
      // 940 to 975 is still checked, and fails because 975 is past 960 plus the slack of 4.
      if (r.y1 > -10 && r.y0 < screen.y + 10) {  // on screen at all (panels slid away are not)
        EXPECT_TRUE(r.inside(all, 4)) << when << ": '" << text->text << "' runs off the screen";
      }
    }
  }

  /// The HUD's coin counter looks the same whatever the world behind it shows.
  void expectTheHudUndisturbed(const std::string& when) {
    sky::Renderer& renderer = sky::Renderer::current();
    UIController* ui = UIController::instance.tryGet();
    ASSERT_NE(ui, nullptr);
    sky::SceneObject* pill = ui->coinAmountTxt->transform().parent() ? &ui->coinAmountTxt->transform().parent()->object() : nullptr;
    ASSERT_NE(pill, nullptr);
    const Rect r = rectOf(pill->transform());
    const sky::PlayArea play = renderer.playArea();
    // No game step runs between the two draws, so the HUD is in the same state in both and a
    // differing pixel comes from what lies behind it.
    renderer.drawFrame();
    const RenderImage with = renderer.readPixels();
    // The world swapped for a flat magenta: every mesh, particle and sky gone.
    std::vector<sky::Component*> hidden;
    std::vector<std::pair<sky::Camera*, std::pair<sky::CameraClear, Color>>> cameras;
    for (sky::Component* c : host->runtime().liveComponents()) {
      // Only components that are enabled now are switched off and listed. Listing the others too
      // would make the restore below turn on things the game had turned off.
      if ((dynamic_cast<sky::MeshView*>(c) || dynamic_cast<sky::SkinnedMeshView*>(c) ||
           dynamic_cast<sky::ParticleEmitter*>(c)) && c->enabled()) {
        c->setEnabled(false);
        hidden.push_back(c);
      } else if (auto* cam = dynamic_cast<sky::Camera*>(c)) {
        cameras.push_back({cam, {cam->clear, cam->backgroundColor}});
        cam->clear = sky::CameraClear::SolidColor;
        cam->backgroundColor = Color(1, 0, 1);
      }
    }
    renderer.drawFrame();
    const RenderImage without = renderer.readPixels();
    // The bot plays on after this check, so the components and cameras must be as they were before
    // it.
    for (sky::Component* c : hidden) c->setEnabled(true);
    for (auto& [cam, was] : cameras) {
      cam->clear = was.first;
      cam->backgroundColor = was.second;
    }
    // Inside the pill, away from its rounded corners.
    const int inset = static_cast<int>((r.y1 - r.y0) * 0.3f);
    double worst = 0;
    for (int y = static_cast<int>(r.y0) + inset; y < static_cast<int>(r.y1) - inset; ++y)
      for (int x = static_cast<int>(r.x0) + inset; x < static_cast<int>(r.x1) - inset; ++x) {
        // The rectangle counts from the left edge of the play area but the image from the left
        // edge of the surface, hence the shift by play.x.
        const Color a = with.pixel(x + static_cast<int>(play.x), y), b = without.pixel(x + static_cast<int>(play.x), y);
        // Keeps the largest difference of a single channel over all compared pixels, so one bad
        // pixel is enough to fail.
        worst = std::max({worst, double(std::fabs(a.r - b.r)), double(std::fabs(a.g - b.g)), double(std::fabs(a.b - b.b))});
      }
    EXPECT_LT(worst, 0.15) << when << ": the world shows through the HUD";
  }

  // Must stay declared before surface: members are initialised in declaration order, and surface
  // reads its width and height.
  ScreenSize size = std::get<1>(GetParam());
  std::unique_ptr<sky::RenderSurface> surface = sky::createOffscreenSurface(size.width, size.height);
};

TEST_P(MomentsTest, FlightAndRewardKeepTheirTextsInPanelsAndTheHudClear) {
  const int scene = std::get<0>(GetParam());
  openGame(9, surface.get());
  sky::Renderer& renderer = sky::Renderer::current();
  renderer.setDrawsEveryFrame(false);  // pictures only at the moments, at headless speed in between
  startPastTheFirstLevel(scene);
  Bot bot(*host, steadyBotOptions());
  std::vector<std::string> seen;
  bot.onMoment([&](BotMoment m) {
    if (m != BotMoment::Flight && m != BotMoment::Reward) return;
    const std::string when = std::string(botMomentName(m)) + " of level " + std::to_string(scene) + " on " + size.name;
    // Noted before the checks, so the comparison at the end shows that both moments came, once
    // each and in this order. Without it, a play that never reached the reward would skip those
    // checks unnoticed.
    seen.push_back(botMomentName(m));
    renderer.drawFrame();
    if (const char* dir = std::getenv("SKYTOSS_E2E_SHOTS"))
      renderer.screenshot(std::string(dir) + "/level" + std::to_string(scene) + "-" + botMomentName(m) + "-" + size.name + ".png");
    expectTextsInsideTheirPanels(when);
    expectTheHudUndisturbed(when);
    if (m == BotMoment::Flight) {
      // The power read-out is in view.
      const Rect power = rectOf(PowerBar::instance->PowerText->transform());
      const sky::Vector2 s = renderer.drawableSize();
      EXPECT_TRUE(power.inside({0, 0, s.x, s.y})) << when;
    } else {
      UIController& ui = *UIController::instance;
      // A failed ASSERT in here leaves only this callback; the bot still plays the level to its
      // end.
      ASSERT_TRUE(ui.rewardPanel->activeInHierarchy()) << when;
      const Rect money = rectOf(ui.earnedMoneyText->transform());
      const sky::Vector2 s = renderer.drawableSize();
      EXPECT_TRUE(money.inside({0, 0, s.x, s.y})) << when << ": the reward is not wholly in view";
    }
  });
  const LevelPlayReport r = bot.playOne();
  EXPECT_TRUE(r.finished) << describe(r);
  EXPECT_EQ(seen, (std::vector<std::string>{"flight", "reward"}));
  EXPECT_TRUE(sky::Log::errors().empty()) << sky::Log::errors().front();
}

// Four level scenes on three screens make twelve cases. The generated names, such as
// Level1_portrait, must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(LevelScenes, MomentsTest,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4),
                                            ::testing::Values(ScreenSize{"portrait", 540, 960},
                                                              ScreenSize{"phone", 390, 844},
                                                              ScreenSize{"landscape", 1920, 1080})),
                         [](const ::testing::TestParamInfo<Moment>& p) {
                           return "Level" + std::to_string(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
                         });

}  // namespace
}  // namespace skytoss::testing
