// Every shipped level layout played end to end by the bot from a fresh install, in the loader's order:
// each has its own sky and fog low and high, each flight sees its sky change, and the order wraps.
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/Bot.h"
#include "e2e/GameFixture.h"
#include "level_play/SkyChanger.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/SettingsStore.h"

namespace skytoss::testing {
namespace {

class EveryLayout : public GameTest {};

TEST_F(EveryLayout, EachLevelScenePlaysToItsRewardUnderItsOwnSkies) {
  openGame();
  startAtLoader();
  BotOptions o;
  o.skill = 0.9;
  o.seed = 3;
  Bot bot(*host, o);
  const int count = levelSceneCount();
  ASSERT_GE(count, 12);
  std::set<std::tuple<float, float, float, float, float, float>> skies;
  for (int i = 1; i <= count; ++i) {
    SCOPED_TRACE("play " + std::to_string(i));
    sky::Color low, high;
    bool changed = false;
    bot.onMoment([&](BotMoment m) {
      if (m == BotMoment::LevelStart) {
        low = sky::RenderSettings::current().fogColor;
        high = SkyChanger::instance->skyFogColor;
      } else if (m == BotMoment::Reward) {
        changed = SkyChanger::instance->hasChanged;
      }
    });
    const LevelPlayReport r = bot.playOne();
    ASSERT_TRUE(r.finished) << r.failure;
    EXPECT_EQ(r.sceneIndex, i);
    EXPECT_TRUE(changed || !r.reachedTop) << "a flight to the top missed the sky change";
    skies.insert({low.r, low.g, low.b, high.r, high.g, high.b});
    EXPECT_TRUE(sky::Log::errors().empty()) << sky::Log::errors().front();
  }
  EXPECT_EQ(static_cast<int>(skies.size()), count) << "two layouts share their fog low and high";
  EXPECT_EQ(sky::Settings::getInt("SCENEX"), 1) << "after the last layout the order starts again";
}

}  // namespace
}  // namespace skytoss::testing
