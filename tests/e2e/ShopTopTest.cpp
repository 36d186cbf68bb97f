// The shop of the shipped game at the top of a ladder: the category reads "MAX", its button cannot be
// used, and neither a tap nor a direct purchase takes coins.
#include <string>

#include "e2e/GameFixture.h"
#include "level_play/PowerBar.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "progression/EconomyManager.h"
#include "progression/UpgradeManager.h"
#include "screens/UIController.h"

namespace skytoss::testing {
namespace {

class ShopTop : public GameTest {
 protected:
  /// Taps the centre of a widget on the screen, as a finger does.
  void tap(const sky::SceneObject& widget) {
    const auto corners = sky::worldCorners(widget.transform());
    const sky::UiSystem* ui = sky::UiSystem::find();
    ASSERT_NE(ui, nullptr);
    const float scale = ui->screenSize().x / sky::Canvas::ReferenceWidth;
    host->script().tap({(corners[0].x + corners[2].x) / 2 * scale, (corners[0].y + corners[2].y) / 2 * scale});
    for (int i = 0; i < 4; ++i) host->frame(1 / 60.0f);
  }
};

TEST_F(ShopTop, EveryCategoryAtItsTopReadsMaxAndRefusesTheSale) {
  openGame();
  sky::Settings::setInt("start", 1);  // a player past the first run, whose counters are not seeded again
  sky::Settings::setInt("CURRENTLEVEL", 5);  // past the first level, so the shop is shown
  sky::Settings::setInt("SCENEX", 2);
  sky::Settings::setInt("TOTAL_COINS", 2000000000);
  startAtLoader();
  ASSERT_TRUE(runUntilLoaded([] { return UIController::instance.tryGet() && PowerBar::instance.tryGet(); }));
  for (int i = 0; i < 5; ++i) host->frame(1 / 60.0f);
  UIController& shop = *UIController::instance;
  UpgradeManager& upgrades = *UpgradeManager::instance;
  const int categories = static_cast<int>(shop.icons.size());
  ASSERT_EQ(categories, static_cast<int>(upgrades.upgradeCategoryNames.size()));
  for (int i = 0; i < categories; ++i) {
    UpgradeData& c = upgrades.GetUpgradeData(i);
    SCOPED_TRACE(c.name);
    // One below the top: a sale, then the top.
    c.currentLevel = c.topLevel() - 1;
    tap(*shop.icons[static_cast<size_t>(i)]);
    ASSERT_EQ(shop.activeUpgradeWindowIndex, i);
    ASSERT_TRUE(shop.upgradeButton->interactable);
    ASSERT_FALSE(PowerBar::instance->hasStopped) << "a tap on the shop reached the gauge";
    const int before = EconomyManager::instance->totalCoins;
    tap(shop.upgradeButton->object());
    EXPECT_EQ(c.currentLevel, c.topLevel());
    EXPECT_EQ(EconomyManager::instance->totalCoins, before - c.levels[static_cast<size_t>(c.topLevel() - 1)].price);
    EXPECT_EQ(shop.upgradePriceTxt->text, "MAX");
    EXPECT_EQ(shop.upgradeTitleTxt->text, c.name + " (" + std::to_string(c.topLevel()) + ")");
    EXPECT_FALSE(shop.upgradeButton->interactable);
    // At the top: a tap on the button and a direct purchase change nothing.
    const int atTop = EconomyManager::instance->totalCoins;
    tap(shop.upgradeButton->object());
    EXPECT_FALSE(upgrades.Upgrade(i));
    EXPECT_EQ(c.currentLevel, c.topLevel());
    EXPECT_EQ(sky::Settings::getInt("UPGRADE_LEVEL_" + c.name), c.topLevel());
    EXPECT_EQ(EconomyManager::instance->totalCoins, atTop);
    EXPECT_FALSE(shop.upgradeButton->interactable);
  }
}

TEST_F(ShopTop, ALevelSavedPastTheTopShowsAsTheTopAndSellsNothing) {
  openGame();
  sky::Settings::setInt("start", 1);  // a player past the first run, whose counters are not seeded again
  sky::Settings::setInt("CURRENTLEVEL", 5);
  sky::Settings::setInt("SCENEX", 1);
  sky::Settings::setInt("TOTAL_COINS", 1000000);
  sky::Settings::setInt(std::string("UPGRADE_LEVEL_") + UpgradeManager::flightSuitName, 500);
  startAtLoader();
  ASSERT_TRUE(runUntilLoaded([] { return UIController::instance.tryGet() && PowerBar::instance.tryGet(); }));
  for (int i = 0; i < 5; ++i) host->frame(1 / 60.0f);
  UIController& shop = *UIController::instance;
  UpgradeManager& upgrades = *UpgradeManager::instance;
  int suit = -1;
  for (int i = 0; i < static_cast<int>(upgrades.upgradeCategoryNames.size()); ++i)
    if (upgrades.upgradeCategoryNames[static_cast<size_t>(i)] == UpgradeManager::flightSuitName) suit = i;
  ASSERT_GE(suit, 0);
  tap(*shop.icons[static_cast<size_t>(suit)]);
  ASSERT_EQ(shop.activeUpgradeWindowIndex, suit);
  const UpgradeData& c = upgrades.GetUpgradeData(suit);
  EXPECT_EQ(shop.upgradeTitleTxt->text, c.name + " (" + std::to_string(c.topLevel()) + ")");
  EXPECT_EQ(shop.upgradePriceTxt->text, "MAX");
  EXPECT_FALSE(shop.upgradeButton->interactable);
  tap(shop.upgradeButton->object());
  EXPECT_EQ(EconomyManager::instance->totalCoins, 1000000);
  EXPECT_EQ(c.currentLevel, 500);
}

TEST_F(ShopTop, TheShopSoundsOnlyWhenTapped) {
  // The shop selects its first category as every level starts: that selection must be silent, while a
  // tap on a category icon clicks.
  for (int scene = 1; scene <= levelSceneCount(); ++scene) {
    SCOPED_TRACE("level scene " + std::to_string(scene));
    openGame();
    sky::Settings::setInt("start", 1);
    sky::Settings::setInt("CURRENTLEVEL", 5);
    sky::Settings::setInt("SCENEX", scene);
    startAtLoader();
    ASSERT_TRUE(runUntilLoaded([] { return UIController::instance.tryGet() && PowerBar::instance.tryGet(); }));
    for (const sky::Ref<sky::SceneObject>& icon : UIController::instance->icons) {
      for (const sky::AudioSource* a : icon->componentsInChildren<sky::AudioSource>(true))
        EXPECT_FALSE(a->playOnEnable) << "'" << a->object().name() << "' plays when the shop shows its selection";
      const sky::Button* b = icon->component<sky::Button>();
      ASSERT_NE(b, nullptr);
      EXPECT_NE(b->clickSound, nullptr) << "'" << icon->name() << "' is silent when tapped";
    }
  }
}

}  // namespace
}  // namespace skytoss::testing
