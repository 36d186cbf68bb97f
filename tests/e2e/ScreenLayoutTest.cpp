// The shipped levels on screens from a small phone to a large desktop window, both ways up: the gauge,
// the characters and every open panel inside the play area, and none covering another.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "e2e/GameFixture.h"
#include "game/ScreenLayout.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/services/WallClock.h"
#include "platform/ui/Text.h"
#include "progression/OfflineEarningsManager.h"

namespace skytoss::testing {
namespace {

struct Screen {
  const char* name;
  int width, height;
};

using LayoutCase = std::tuple<int, Screen>;

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

/// Every rectangle of a layout, for a failure's message.
std::string listed(const ScreenLayout& l) {
  std::string out = "\n  on screen:";
  auto add = [&](const ScreenRect& r) {
    out += " " + r.name + " " + std::to_string(int(r.x0)) + ".." + std::to_string(int(r.x1)) + "x" +
           std::to_string(int(r.y0)) + ".." + std::to_string(int(r.y1)) + ";";
  };
  if (l.hasGauge) add(l.gauge);
  if (l.hasStrong) add(l.strong);
  if (l.hasFlyer) add(l.flyer);
  for (const ScreenRect& p : l.panels) add(p);
  return out;
}

class ScreenLayoutTest : public GameTest, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  Screen screen = std::get<1>(GetParam());
  std::unique_ptr<sky::RenderSurface> surface = sky::createOffscreenSurface(screen.width, screen.height);
};

TEST_P(ScreenLayoutTest, GaugeCharactersAndPanelsStayInThePlayAreaAndApart) {
  const int scene = std::get<0>(GetParam());
  openGame(5, surface.get());
  sky::Renderer& renderer = sky::Renderer::current();
  renderer.setDrawsEveryFrame(false);
  startPastTheFirstLevel(scene);
  Bot bot(*host, steadyBotOptions());
  std::vector<std::string> seen;
  bot.onMoment([&](BotMoment m) {
    const std::string when =
        std::string(botMomentName(m)) + " of level " + std::to_string(scene) + " on " + screen.name;
    if (m == BotMoment::LevelStart) {
      seen.push_back("start");
      // Before the tap: the gauge, the characters, the shop and the tutorial.
      ScreenLayout l = screenLayout(host->runtime());
      EXPECT_TRUE(l.hasGauge && l.hasStrong && l.hasFlyer) << when << ": gauge or a character is not drawn";
      for (const char* name : {"bottomPanel", "tutorial", "levelBar", "coinPill"})
        EXPECT_NE(l.panel(name), nullptr) << when << ": no " << name << " on screen";
      auto faults = layoutFaults(l);
      EXPECT_TRUE(faults.empty()) << when << ":" << joined(faults) << listed(l);
      // Through two bounces of the strong character on the trampoline, at its highest too.
      auto throughTwoBounces = [&](const std::string& what, const std::vector<std::string>& ignore) {
        for (int i = 0; i < 150; ++i) {
          host->step();
          const ScreenLayout now = screenLayout(host->runtime());
          const auto wrong = layoutFaults(now, ignore);
          if (!wrong.empty()) {
            ADD_FAILURE() << what << ", " << i + 1 << " frames on:" << joined(wrong) << listed(now);
            return;
          }
        }
      };
      throughTwoBounces(when, {});
      // Back after hours away: the panel of what the time away paid joins them.
      OfflineEarningsManager& offline = *OfflineEarningsManager::instance;
      host->notifyFocus(false);
      sky::WallClock::current().advance(std::chrono::hours(30));
      host->notifyFocus(true);
      for (int i = 0; i < 10 && !offline.returnPanel->activeInHierarchy(); ++i) host->step();
      ASSERT_TRUE(offline.returnPanel->activeInHierarchy()) << when << ": time away showed no panel";
      l = screenLayout(host->runtime());
      EXPECT_TRUE(l.hasGauge && l.hasStrong && l.hasFlyer) << when << ": gauge or a character is not drawn";
      for (const char* name : {"bottomPanel", "returnPanel", "levelBar", "coinPill"})
        EXPECT_NE(l.panel(name), nullptr) << when << ": no " << name << " on screen";
      faults = layoutFaults(l, {"flyingCoin"});
      EXPECT_TRUE(faults.empty()) << when << ":" << joined(faults) << listed(l);
      throughTwoBounces(when + " with the time away shown", {"flyingCoin"});
      if (const char* dir = std::getenv("SKYTOSS_E2E_SHOTS")) {
        renderer.drawFrame();
        renderer.screenshot(std::string(dir) + "/layout-level" + std::to_string(scene) + "-" + screen.name + ".png");
      }
      // It goes, and the tutorial comes back in its place.
      for (int i = 0; i < 400 && offline.returnPanel->activeInHierarchy(); ++i) host->step();
      EXPECT_FALSE(offline.returnPanel->activeInHierarchy()) << when;
      EXPECT_NE(screenLayout(host->runtime()).panel("tutorial"), nullptr) << when << ": the tutorial did not come back";
    } else if (m == BotMoment::Reward) {
      seen.push_back("reward");
      ScreenLayout l = screenLayout(host->runtime());
      // The launch is over: the gauge and the strong character are out of view by now.
      l.hasGauge = l.hasStrong = false;
      ASSERT_NE(l.panel("rewardCard"), nullptr) << when << ": no reward card on screen";
      EXPECT_TRUE(l.panel("rewardCard")->modal) << when;
      const auto faults = layoutFaults(l);
      EXPECT_TRUE(faults.empty()) << when << ":" << joined(faults) << listed(l);
    }
  });
  const LevelPlayReport r = bot.playOne();
  EXPECT_TRUE(r.finished) << describe(r);
  EXPECT_EQ(seen, (std::vector<std::string>{"start", "reward"}));
  EXPECT_TRUE(sky::Log::errors().empty()) << sky::Log::errors().front();
}

// Pixel sizes of the drawable: phones both ways, tablets both ways, desktop windows. Every level on the
// widest play area (9:16, where the top bar and the gauge are closest) and on a narrow phone; the
// other sizes take the levels in turn.
const Screen kDesktop{"desktop1280x720", 1280, 720}, kNarrowPhone{"phone360x800", 360, 800};
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenLayoutTest,
    ::testing::Values(LayoutCase{1, kDesktop}, LayoutCase{2, kDesktop}, LayoutCase{3, kDesktop}, LayoutCase{4, kDesktop},
                      LayoutCase{1, kNarrowPhone}, LayoutCase{2, kNarrowPhone}, LayoutCase{3, kNarrowPhone},
                      LayoutCase{4, kNarrowPhone}, LayoutCase{1, Screen{"phone360x640", 360, 640}},
                      LayoutCase{2, Screen{"phoneTall1080x2520", 1080, 2520}},
                      LayoutCase{3, Screen{"phoneLandscape2532x1170", 2532, 1170}},
                      LayoutCase{4, Screen{"tablet1640x2360", 1640, 2360}},
                      LayoutCase{1, Screen{"tabletLandscape2360x1640", 2360, 1640}},
                      LayoutCase{2, Screen{"desktop2560x1440", 2560, 1440}}),
    [](const ::testing::TestParamInfo<LayoutCase>& p) {
      return "Level" + std::to_string(std::get<0>(p.param)) + "_" + std::get<1>(p.param).name;
    });

}  // namespace
}  // namespace skytoss::testing
