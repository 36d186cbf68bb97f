// Steering pays on the shipped levels: a flight that reaches its set height without a rock hit earns a
// bonus on top of the height, shown on the reward panel; a rock hit still pays the height, and no bonus.
#include <string>

#include "e2e/GameFixture.h"
#include "level_play/ObstaclesSpawner.h"
#include "level_play/PowerBar.h"
#include "level_play/SlimCharacter.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "progression/CoinMath.h"
#include "progression/CurrencyFormatter.h"
#include "progression/EconomyManager.h"
#include "progression/MoneyEarnSystem.h"
#include "progression/UpgradeManager.h"
#include "screens/UIController.h"

namespace skytoss::testing {
namespace {

class CleanFlightBonus : public GameTest {
 protected:
  /// Loads level scene `scene` with no obstacles and runs until the flyer climbs.
  void launch(int scene) {
    openGame();
    sky::Settings::setInt("start", 1);
    sky::Settings::setInt("CURRENTLEVEL", 1);
    sky::Settings::setInt("SCENEX", scene);
    sky::Settings::setInt("UPGRADE_LEVEL_Strength", 8);
    startAtLoader();
    ASSERT_TRUE(runUntilLoaded([] { return PowerBar::instance.tryGet() && SlimCharacter::instance.tryGet(); }));
    ObstaclesSpawner::instance->canSpawn = false;
    for (int i = 0; i < 60; ++i) host->frame(1 / 60.0f);  // the loading screen gives way
    host->script().tap({270, 620});
    for (float t = 0; !SlimCharacter::instance->canControl && t < 20.0f; t += 1 / 60.0f) host->frame(1 / 60.0f);
    ASSERT_TRUE(SlimCharacter::instance->canControl);
  }
  /// Collects the reward as the panel's control does; the coins it paid.
  int collect() {
    const int before = EconomyManager::instance->totalCoins;
    host->runtime().findByName("MoneyEarnSystem")->component<MoneyEarnSystem>()->collectTheMoney();
    return EconomyManager::instance->totalCoins - before;
  }
};

TEST_F(CleanFlightBonus, ACleanFlightEarnsTheBonusOnTopOfTheHeight) {
  for (int scene = 1; scene <= 4; ++scene) {
    SCOPED_TRACE("level scene " + std::to_string(scene));
    launch(scene);
    for (float t = 0; !SlimCharacter::instance->hasReachedMaxDistance && t < 30.0f; t += 1 / 60.0f)
      host->frame(1 / 60.0f);
    ASSERT_TRUE(SlimCharacter::instance->hasReachedMaxDistance);
    UIController& ui = *UIController::instance;
    ASSERT_GT(ui.cleanFlightBonus, 0);
    const float height = UpgradeManager::instance->returnTheCurrentStrengthLevel();
    const int bonus = CoinMath::truncateSaturated(height * ui.cleanFlightBonus);
    EXPECT_EQ(ui.cleanFlightBonusCoins(), bonus);
    EXPECT_GT(bonus, 0);
    EXPECT_TRUE(ui.rewardPanel->activeInHierarchy());
    EXPECT_EQ(ui.bonusTxt->text, "CLEAN FLIGHT BONUS +$" + CurrencyFormatter::FormatMoney(bonus));
    EXPECT_EQ(collect(), CoinMath::truncateSaturated(height) + bonus);
  }
}

TEST_F(CleanFlightBonus, ARockHitPaysTheHeightAndNoBonus) {
  launch(3);
  for (int i = 0; i < 60; ++i) host->frame(1 / 60.0f);
  SlimCharacter::instance->onGameEnd(false);  // what a rock does when it hits
  UIController& ui = *UIController::instance;
  EXPECT_EQ(ui.cleanFlightBonusCoins(), 0);
  EXPECT_EQ(ui.bonusTxt->text, "HIT A ROCK: NO BONUS");
  EXPECT_EQ(collect(), CoinMath::truncateSaturated(UpgradeManager::instance->returnTheCurrentStrengthLevel()));
}

}  // namespace
}  // namespace skytoss::testing
