/*
 * Drives the shop screen through its controller: choosing a category, buying, showing the reward
 * and sliding the bottom panel away. makeShop builds the economy, then bare widgets, and last the
 * controller, which is handed all of them. Tests put coins and the current level in the store
 * before makeShop, run one frame so the screen fills itself, and then call the click handlers
 * directly. Texts change within those calls, while the buy button's state is refreshed by the next
 * frame.
 */
#include <vector>

#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/ProgressionFixture.h"
#include "screens/UIController.h"

namespace sky::testing {

using namespace skytoss;
namespace {

// The pointers are borrowed from the current host's scene and are set only by makeShop; reopening
// the host would leave them dangling.
class ShopTest : public ProgressionTest {
 protected:
  // The base has to run first, as it resets the log and the time zone. Level 2 is the default here
  // because the bottom panel is hidden on level 1.
  void SetUp() override {
    ProgressionTest::SetUp();
    store().setInt("CURRENTLEVEL", 2);
  }

  // Call once per test, after the store is prepared: icons is appended to, so a second call would
  // add three more. The controller comes last because its setup copies pointers that must already
  // be filled.
  UIController& makeShop() {
    makeEconomy();
    row = &rt().createObject("Icons");
    for (int i = 0; i < 3; ++i) {
      // The icons share the parent row, so that isLastIcon can read their order among siblings,
      // and each needs a child named "Block" for blockShown to find.
      SceneObject& icon = rt().createObject("Icon" + std::to_string(i), &row->transform());
      rt().createObject("Frame", &icon.transform());
      rt().createObject("Block", &icon.transform());
      icons.push_back(&icon);
    }
    bottom = &rt().createObject("BottomPanel");
    bottom->transform().setPosition({540, 300, 2});
    reward = &rt().createObject("RewardPanel");
    // Starts hidden, so a test that sees it active knows the controller showed it.
    reward->setActive(false);
    button = &make<Button>("Buy");
    image = &make<Image>("ShopBackground");
    // Loops over the addresses of the five members, giving each a Text object of its own.
    for (auto** t : {&earned, &coinsText, &title, &description, &price}) *t = &make<Text>("Text");
    return make<UIController>("Shop", [this](UIController& u) {
      for (SceneObject* i : icons) u.icons.push_back(i);
      u.bottomPanel = bottom;
      u.upgradeButton = button;
      u.rewardPanel = reward;
      u.earnedMoneyText = earned;
      u.buyPanelImage = image;
      u.itemBgColors = colors;
      u.coinAmountTxt = coinsText;
      u.upgradeTitleTxt = title;
      u.upgradeDescriptionTxt = description;
      u.upgradePriceTxt = price;
    });
  }
  bool blockShown(int i) { return icons[i]->transform().find("Block")->object().activeSelf(); }
  bool isLastIcon(int i) { return icons[i]->transform().siblingIndex() == row->transform().childCount() - 1; }

  std::vector<Color> colors{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  std::vector<SceneObject*> icons;
  SceneObject *row, *bottom, *reward;
  Button* button;
  Image* image;
  Text *earned, *coinsText, *title, *description, *price;
};

TEST_F(ShopTest, FirstFrameSelectsCategoryZeroAndFillsTheTexts) {
  store().setInt("TOTAL_COINS", 1234);
  makeShop();
  host->step();
  EXPECT_TRUE(blockShown(0));
  EXPECT_FALSE(blockShown(1));
  EXPECT_FALSE(blockShown(2));
  EXPECT_TRUE(isLastIcon(0));
  EXPECT_EQ(image->color, colors[0]);
  EXPECT_EQ(title->text, "Strength (1)");
  EXPECT_EQ(description->text, "Throw higher");
  EXPECT_EQ(price->text, "$100");
  EXPECT_EQ(coinsText->text, "$1.23K");
  EXPECT_TRUE(bottom->activeSelf());
  EXPECT_FALSE(reward->activeSelf());
}

TEST_F(ShopTest, OnTheFirstLevelTheBottomPanelIsHidden) {
  // Replaces the 2 written by SetUp, and has to do so before the controller is made.
  store().setInt("CURRENTLEVEL", 1);
  makeShop();
  host->step();
  EXPECT_FALSE(bottom->activeSelf());
}

TEST_F(ShopTest, BuyButtonFollowsTheCoinsFrameByFrame) {
  store().setInt("TOTAL_COINS", 99);
  UIController& shop = makeShop();
  host->step();
  EXPECT_FALSE(button->interactable);
  EconomyManager::instance->AddCoins(1);
  EXPECT_FALSE(button->interactable) << "polled once per frame";
  host->step();
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(coinsText->text, "$100");
  // Offline Earnings costs 200 at level 1, so the 100 coins that were enough for Strength no
  // longer are.
  shop.OnUpgradeCategoryIconClicked(1);  // costs 200
  host->step();
  EXPECT_FALSE(button->interactable);
}

TEST_F(ShopTest, SelectingAnIconMovesTheBlockTheColourAndTheTexts) {
  UIController& shop = makeShop();
  host->step();
  // Drops pulses recorded during start-up, so the counts below belong to the clicks.
  haptics().clear();
  shop.OnUpgradeCategoryIconClicked(2);
  EXPECT_FALSE(blockShown(0));
  EXPECT_TRUE(blockShown(2));
  EXPECT_TRUE(isLastIcon(2));
  EXPECT_EQ(image->color, colors[2]);
  EXPECT_EQ(shop.activeUpgradeWindowIndex, 2);
  EXPECT_EQ(UpgradeManager::instance->currentItemIndex, 2);
  EXPECT_EQ(title->text, "Speed (1)");
  EXPECT_EQ(price->text, "$30");
  EXPECT_EQ(softPulses(), 1);
  shop.OnUpgradeCategoryIconClicked(2);  // the selected icon again: the same steps
  EXPECT_TRUE(blockShown(2));
  EXPECT_EQ(softPulses(), 2);
}

TEST_F(ShopTest, PurchasesRefreshTitlePriceAndCoinsThroughTheNotifications) {
  // The balance runs 1000 - 100 = 900, then 900 - 250 = 650; the 1500 step is refused, and Speed's
  // 30 leaves 620.
  store().setInt("TOTAL_COINS", 1000);
  UIController& shop = makeShop();
  host->step();
  haptics().clear();
  shop.OnUpgradeWithCoinsClicked();
  EXPECT_EQ(title->text, "Strength (2)");
  EXPECT_EQ(price->text, "$250");
  EXPECT_EQ(coinsText->text, "$900");
  shop.OnUpgradeWithCoinsClicked();
  EXPECT_EQ(title->text, "Strength (3)");
  EXPECT_EQ(price->text, "$1.5K");
  EXPECT_EQ(coinsText->text, "$650");
  shop.OnUpgradeWithCoinsClicked();  // 650 < 1500: nothing changes
  EXPECT_EQ(title->text, "Strength (3)");
  EXPECT_EQ(coinsText->text, "$650");
  EXPECT_EQ(softPulses(), 0) << "buying plays no pulse";
  shop.OnUpgradeCategoryIconClicked(2);  // Speed: level 2 is its last record
  shop.OnUpgradeWithCoinsClicked();
  // The second pass reads the texts after a refused purchase, showing that it changed none of
  // them.
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(title->text, "Speed (2)");
    EXPECT_EQ(price->text, "MAX");
    EXPECT_EQ(coinsText->text, "$620");
    shop.OnUpgradeWithCoinsClicked();  // nothing left to buy
  }
  host->step();
  EXPECT_FALSE(button->interactable) << "620 coins, but nothing left to buy";
  // Brings the total to 999999, which is cut to 999.99K and not rounded up to 1M. The later
  // -999001 takes 1000000 down to 999, shown without a suffix.
  EconomyManager::instance->AddCoins(999999 - 620);
  EXPECT_EQ(coinsText->text, "$999.99K");
  EconomyManager::instance->AddCoins(1);
  EXPECT_EQ(coinsText->text, "$1M");
  EconomyManager::instance->AddCoins(-999001);
  EXPECT_EQ(coinsText->text, "$999");
}

TEST_F(ShopTest, RewardPanelShowsDollarAndTheHeightAsDefaultFloatText) {
  makeShop();
  host->step();
  struct Case {
    float value, power;
    const char* text;
  };
  // The heights are 50 (the lower limit), 135, 135.5 and 12345680. The last shows that this text
  // uses exponent form with seven significant digits, not the K and M of the coin texts.
  for (const Case& c : {Case{1, 0, "$50"}, Case{1.5f, 90, "$135"}, Case{1.355f, 100, "$135.5"},
                        Case{123456.8f, 100, "$1.234568E+07"}}) {
    catalogue->upgradeConfigData[0].levels[1].value = c.value;
    PowerBar::instance->currentPower = c.power;
    UIController::instance->showRewardPanel();
    EXPECT_EQ(earned->text, c.text);
    EXPECT_TRUE(reward->activeSelf());
  }
}

TEST_F(ShopTest, TheTapSlidesTheBottomPanelDownWithABackSwing) {
  UIController& shop = makeShop();
  host->step();
  shop.moveTheBottomPanelOutOfTheWay();
  // Starts at the panel's own height, so only a real upward movement can push it above 300.
  float highest = 300;
  for (int i = 0; i < 15; ++i) {
    host->step();
    highest = std::max(highest, bottom->transform().position().y);
  }
  EXPECT_GT(highest, 300.0f) << "ease-in-back first pulls the other way";
  host->runFor(0.5f);
  // Only y is animated; x and z keep the values given in makeShop.
  EXPECT_EQ(bottom->transform().position(), Vector3(540, -1500, 2));
}

}  // namespace
}  // namespace sky::testing
