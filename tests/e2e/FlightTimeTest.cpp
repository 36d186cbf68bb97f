// Flights of the shipped levels last seconds at every stage: the climbing speed is set when control
// begins from the height to reach, stays constant, and the sky change and the height text keep pace.
#include <cmath>
#include <string>

#include "e2e/GameFixture.h"
#include "level_play/InLevelMiniTasks.h"
#include "level_play/ObstaclesSpawner.h"
#include "level_play/PowerBar.h"
#include "level_play/SkyChanger.h"
#include "level_play/SlimCharacter.h"
#include "platform/store/SettingsStore.h"
#include "platform/render/WorldText.h"
#include "progression/UpgradeManager.h"

namespace skytoss::testing {
namespace {

class FlightTime : public GameTest {};

TEST_F(FlightTime, TheClimbSpeedIsSetAtLaunchSoEveryFlightLastsSeconds) {
  struct Case {
    int scene, strengthLevel;
  };
  // A first flight, a middle one and the highest the catalogue throws, over every level scene.
  const Case cases[] = {{1, 1}, {2, 1}, {3, 12}, {4, 25}, {1, 60}, {2, 60}, {3, 60}, {4, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level scene " + std::to_string(c.scene) + ", strength level " + std::to_string(c.strengthLevel));
    openGame();
    sky::Settings::setInt("start", 1);
    sky::Settings::setInt("CURRENTLEVEL", 1);  // no shop in the way of the tap
    sky::Settings::setInt("SCENEX", c.scene);
    sky::Settings::setInt("UPGRADE_LEVEL_Strength", c.strengthLevel);
    startAtLoader();
    ASSERT_TRUE(runUntilLoaded([] { return PowerBar::instance.tryGet() && SlimCharacter::instance.tryGet(); }));
    ObstaclesSpawner::instance->canSpawn = false;  // a clean flight to the top
    SlimCharacter& flyer = *SlimCharacter::instance;
    float t = 0;
    for (bool tapped = false; !flyer.canControl && t < 20.0f; t += 1 / 60.0f) {
      if (!tapped && t > 1.0f) {
        host->script().tap({270, 620});
        tapped = true;
      }
      host->frame(1 / 60.0f);
    }
    ASSERT_TRUE(flyer.canControl) << "the flight did not begin";
    const float from = flyer.transform().position().y;
    const float goal = UpgradeManager::instance->returnTheCurrentStrengthLevel();
    const float speed = flyer.climbSpeed;
    ASSERT_GT(flyer.longestClimb, 0);
    if ((goal - from) / flyer.flySpeed <= flyer.longestClimb) {
      EXPECT_EQ(speed, flyer.flySpeed) << "a short flight";
    } else {
      EXPECT_NEAR((goal - from) / speed, flyer.longestClimb, 0.01f) << "climbed at " << speed;
    }
    float flight = 0, before = from;
    while (!flyer.hasReachedMaxDistance && flight < 60.0f) {
      before = flyer.transform().position().y;
      host->frame(1 / 60.0f);
      flight += 1 / 60.0f;
      ASSERT_EQ(flyer.climbSpeed, speed) << "the speed changed in flight";
    }
    ASSERT_TRUE(flyer.hasReachedMaxDistance) << "no top after " << flight << " s, goal " << goal;
    EXPECT_LE(flight, flyer.longestClimb + 0.1f) << "goal " << goal << " from " << from;
    EXPECT_GE(flight, std::min(8.0f, (goal - from - 1) / flyer.flySpeed) - 0.1f);
    EXPECT_NEAR(flyer.transform().position().y, goal, 1.0f + speed / 60.0f);
    // The height text followed it up (this frame's height or the last, as the order of the two
    // components' frames is not fixed); every flight saw the sky change.
    const std::string shown = InLevelMiniTasks::instance->heightLabel->text;
    EXPECT_TRUE(shown == InLevelMiniTasks::heightText(flyer.transform().position().y) ||
                shown == InLevelMiniTasks::heightText(before))
        << shown;
    EXPECT_TRUE(SkyChanger::instance->hasChanged) << "the flight did not see the sky change";
  }
}

}  // namespace
}  // namespace skytoss::testing
