/*
 * Exercises the upgrade ladder, the purchase path and what both leave in the settings store, using
 * the real platform services. Tests that need the economy call makeEconomy, buy through Upgrade,
 * and then compare the category record, the wallet, the store and the notifications. The catalogue
 * is held by shared pointer, so a test can change a price or value in it after the manager exists
 * and the manager sees the change. Saved coins and levels are different: they are put in the store
 * before the managers are created. The last test gets the same manager and catalogue from scene
 * content.
 */
#include <vector>

#include "ProgressionFixture.h"

namespace sky::testing {

using namespace skytoss;
namespace {

using UpgradeTest = ProgressionTest;

TEST_F(UpgradeTest, FreshInstallIsAtLevelOneUsingLadderPositionOne) {
  UpgradeManager& m = makeEconomy();
  ASSERT_EQ(m.upgradeCategoryNames, (std::vector<std::string>{"Strength", "Offline Earnings", "Speed"}));
  for (int i = 0; i < 3; ++i) {
    const UpgradeData& c = m.GetUpgradeData(i);
    EXPECT_EQ(&c, &catalogue->upgradeConfigData[i]) << "the manager holds the catalogue's own categories";
    EXPECT_EQ(c.currentLevel, 1);
    EXPECT_EQ(&c.currentLevelObj(), &c.levels[1]);
  }
  EXPECT_EQ(m.GetUpgradeData("Strength").currentValue(), 1.0f);
  EXPECT_EQ(m.GetUpgradeData("Offline Earnings").currentPrice(), 200);
  EXPECT_EQ(m.returnTheStrengthPlayerPref(), 1.0f);
  EXPECT_EQ(m.currentItemIndex, 0);
  EXPECT_EQ(m.upgradeDataPrefsPrefix, "UPGRADE_LEVEL_");
}

TEST_F(UpgradeTest, CurrentRecordIsClampedToTheLadder) {
  // Levels are positions counted from 0, so three records cover 0 to 2: level -4 reads the first
  // record (value 1) and level 99 the last (value 3).
  UpgradeData c{"X", "", 0, {{1, 10}, {2, 20}, {3, 30}}};
  const std::pair<int, float> cases[] = {{-4, 1}, {0, 1}, {1, 2}, {2, 3}, {3, 3}, {99, 3}};
  for (auto [level, value] : cases) {
    c.currentLevel = level;
    EXPECT_EQ(c.currentValue(), value) << level;
  }
  // With no records there is no position to clamp to, so the lookup throws instead of returning a
  // reference.
  UpgradeData empty{"Empty", "", 1, {}};
  EXPECT_THROW(empty.currentLevelObj(), ContentError);
}

TEST_F(UpgradeTest, MaximumHeightFollowsTheFormulaAndItsClamps) {
  struct Case {
    float value, power, height;
  };
  // Height is the value times the bar's power, held between 50 and about 1e12. For example 1.5 x
  // 90 gives 135, while 0.3 x 50 is 15 and is raised to 50. 1e11 x 100 would be 1e13 and is cut to
  // 999999995904, the float nearest to 1e12.
  const Case cases[] = {
      {1.0f, 100, 100}, {1.5f, 90, 135}, {2.0f, 73, 146}, {10, 99, 990}, {0.3f, 50, 50},
      {5, 0, 50},                      // before the bar stops
      {1e9f, 100, 1e11f},              // far up, unclamped
      {1e11f, 100, 999999995904.0f},   // the upper clamp
  };
  UpgradeManager& m = makeEconomy();
  for (const Case& c : cases) {
    // Position 1 is the record a level 1 category reads, and the manager shares this catalogue, so
    // the new value counts without rebuilding anything.
    catalogue->upgradeConfigData[0].levels[1].value = c.value;
    PowerBar::instance->currentPower = c.power;
    EXPECT_EQ(m.returnTheCurrentStrengthLevel(), c.height) << c.value << " x " << c.power;
  }
  // Position 0 of the catalogue is strength, whatever its name.
  catalogue->upgradeConfigData[0].name = "Muscle";
  PowerBar::instance->currentPower = 100;
  catalogue->upgradeConfigData[0].levels[1].value = 1.5f;
  EXPECT_EQ(m.returnTheCurrentStrengthLevel(), 150.0f);
}

TEST_F(UpgradeTest, PurchaseAtExactlyThePriceSucceedsAndOneCoinShortFails) {
  UpgradeManager& m = makeEconomy();
  EconomyManager& wallet = *EconomyManager::instance;
  std::vector<int> raised;
  m.OnUpgraded += [&](int i) { raised.push_back(i); };
  std::vector<int> coinChanges;
  wallet.OnCoinAmountChanged += [&](int a) { coinChanges.push_back(a); };

  wallet.totalCoins = 249;  // the second category costs 200 at level 1; strength 100
  m.currentItemIndex = 2;
  EXPECT_TRUE(m.tellIfButtonIsInteractableOrNot());
  // One coin below the price of 100. The refusal has to leave the level and the store alone and
  // raise neither notification.
  wallet.totalCoins = 99;
  m.currentItemIndex = 0;
  EXPECT_FALSE(m.tellIfButtonIsInteractableOrNot());
  EXPECT_FALSE(m.Upgrade(0));
  EXPECT_TRUE(raised.empty());
  EXPECT_TRUE(coinChanges.empty());
  EXPECT_EQ(m.GetUpgradeData(0).currentLevel, 1);
  // Tests for the key itself, because reading it with a default could not tell an unwritten level
  // from a written one.
  EXPECT_FALSE(store().has("UPGRADE_LEVEL_Strength"));
  EXPECT_FALSE(store().has("TOTAL_COINS"));

  // The price itself is enough. The wallet reports the signed change, -100, and not the new
  // balance of 0.
  wallet.totalCoins = 100;
  EXPECT_TRUE(m.tellIfButtonIsInteractableOrNot());
  EXPECT_TRUE(m.Upgrade(0));
  EXPECT_EQ(wallet.totalCoins, 0);
  // The default of -1 separates a saved balance of 0 from a key that was not written.
  EXPECT_EQ(store().getInt("TOTAL_COINS", -1), 0);
  EXPECT_EQ(coinChanges, std::vector<int>{-100});
  EXPECT_EQ(raised, std::vector<int>{0});
  EXPECT_EQ(m.GetUpgradeData(0).currentLevel, 2);
  EXPECT_EQ(store().getInt("UPGRADE_LEVEL_Strength"), 2);
  EXPECT_EQ(m.GetUpgradeData(0).currentValue(), 1.5f);
  EXPECT_EQ(m.GetUpgradeData(0).currentPrice(), 250);

  // A later manager over a fresh copy of the catalogue starts from the store.
  openHost();
  // The old catalogue already carries level 2 in memory, so only a fresh one proves that the level
  // comes from the store. The references m and wallet belong to the replaced host and must not be
  // used from here on.
  catalogue = makeCatalogue();
  UpgradeManager& again = makeEconomy();
  EXPECT_EQ(again.GetUpgradeData("Strength").currentLevel, 2);
  EXPECT_EQ(again.GetUpgradeData("Offline Earnings").currentLevel, 1);
  EXPECT_EQ(EconomyManager::instance->totalCoins, 0);
}

TEST_F(UpgradeTest, AtTheTopOfTheLadderNothingIsSoldAndNoCoinsAreTaken) {
  store().setInt("TOTAL_COINS", 100);
  UpgradeManager& m = makeEconomy();
  int raised = 0;
  m.OnUpgraded += [&](int i) { raised += i == 2; };
  m.currentItemIndex = 2;
  EXPECT_TRUE(m.tellIfButtonIsInteractableOrNot());
  // The price charged is that of the record being left: 100 - 30 = 70. The 60 on Speed's last
  // record is not charged by the refused attempts below.
  EXPECT_TRUE(m.Upgrade(2));  // Speed has three records: level 2 is its last
  EXPECT_EQ(m.GetUpgradeData(2).currentLevel, 2);
  EXPECT_TRUE(m.GetUpgradeData(2).isAtTop());
  EXPECT_EQ(EconomyManager::instance->totalCoins, 70);
  EXPECT_FALSE(m.tellIfButtonIsInteractableOrNot()) << "coins enough, but nothing left to buy";
  for (int k = 0; k < 3; ++k) EXPECT_FALSE(m.Upgrade(2));
  EXPECT_EQ(m.GetUpgradeData(2).currentLevel, 2);
  EXPECT_EQ(store().getInt("UPGRADE_LEVEL_Speed"), 2);
  EXPECT_EQ(m.GetUpgradeData(2).currentValue(), 1.4f);
  EXPECT_EQ(EconomyManager::instance->totalCoins, 70);
  EXPECT_EQ(raised, 1);
}

TEST_F(UpgradeTest, ALevelSavedPastTheTopIsTheTop) {
  // Position 9 lies beyond Speed's last position, 2. The saved number is kept as it is and only
  // treated as the top, so the level still reads 9 after the refused purchase.
  store().setInt("UPGRADE_LEVEL_Speed", 9);
  store().setInt("TOTAL_COINS", 100);
  UpgradeManager& m = makeEconomy();
  m.currentItemIndex = 2;
  EXPECT_TRUE(m.GetUpgradeData(2).isAtTop());
  EXPECT_EQ(m.GetUpgradeData(2).topLevel(), 2);
  EXPECT_FALSE(m.tellIfButtonIsInteractableOrNot());
  EXPECT_FALSE(m.Upgrade(2));
  EXPECT_EQ(m.GetUpgradeData(2).currentLevel, 9);
  EXPECT_EQ(EconomyManager::instance->totalCoins, 100);
}

TEST_F(UpgradeTest, PurchaseComparesAndChargesPricesAboveTwoToThe24AsFloats) {
  // Upgrade compares and charges the rounded price, so 16777216 coins pay for it and leave exactly
  // 0, while the button's integer comparison finds them one short.
  catalogue->upgradeConfigData[2].levels[1].price = 16777217;  // nearest float is 16777216
  store().setInt("TOTAL_COINS", 16777216);
  UpgradeManager& m = makeEconomy();
  m.currentItemIndex = 2;
  EXPECT_FALSE(m.tellIfButtonIsInteractableOrNot()) << "the button compares exact integers";
  EXPECT_TRUE(m.Upgrade(2));
  EXPECT_EQ(EconomyManager::instance->totalCoins, 0);
}

TEST_F(UpgradeTest, IndexAndNameAddressTheSameCategoryAndBadLookupsRaise) {
  UpgradeManager& m = makeEconomy();
  EconomyManager::instance->totalCoins = 30;
  EXPECT_TRUE(m.Upgrade(2));
  EXPECT_EQ(catalogue->upgradeConfigData[2].currentLevel, 2);
  // Comparing addresses shows that both lookups return the same record, so a level raised through
  // one is seen through the other.
  EXPECT_EQ(&m.GetUpgradeData(1), &m.GetUpgradeData("Offline Earnings"));
  // An unknown name and a position outside the catalogue raise different errors, and neither falls
  // back to a default category.
  EXPECT_THROW(m.GetUpgradeData("Strenght"), MissingKeyError);
  EXPECT_THROW(m.GetUpgradeData(3), IndexOutOfRangeError);
  EXPECT_THROW(m.Upgrade(-1), IndexOutOfRangeError);
  m.currentItemIndex = 7;
  EXPECT_THROW(m.tellIfButtonIsInteractableOrNot(), IndexOutOfRangeError);
}

TEST_F(UpgradeTest, DuplicateCategoryNamesAreReportedAtCreation) {
  catalogue->upgradeConfigData[2].name = "Strength";
  makeEconomy();
  bool reported = false;
  // SetUp clears the log, so a match here comes from this test. The duplicate is logged and
  // creation still returns, since makeEconomy does not throw.
  for (const auto& e : Log::errors()) reported = reported || e.find("'Strength' twice") != std::string::npos;
  EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace sky::testing

namespace sky::testing {
namespace {

TEST_F(UpgradeTest, TheCatalogueIsAContentAssetSharedByEveryLoadThatNamesIt) {
  const std::string shop = R"({"objects": [{"id": "g", "name": "Game", "components": [
      {"type": "EconomyManager"},
      {"type": "UpgradeManager", "fields": {"upgradeConfig": {"asset": "upgrades.json"}}}]}]})";
  useContent({
      {"scenes.json", R"({"scenes": ["scenes/Shop.json"]})"},
      {"scenes/Shop.json", shop},
      {"upgrades.json", R"({"type": "UpgradeConfigScriptableObject", "fields": {"upgradeConfigData": [
          {"name": "Strength", "description": "Throw higher",
           "levels": [{"value": 0.5, "price": 5}, {"value": 1.0, "price": 100}, {"value": 1.5, "price": 250}]},
          {"name": "Offline Earnings", "description": "Earn while away", "levels": [{"value": 1, "price": 9}]}]}})"},
  });
  store().setInt("TOTAL_COINS", 100);
  scenes().loadSceneNow(0);
  UpgradeManager* first = UpgradeManager::instance.tryGet();
  ASSERT_NE(first, nullptr);
  // The raw pointer cannot tell whether its object still exists; this reference turns false once
  // the reload has destroyed the first manager.
  Ref<UpgradeManager> firstAlive(first);
  // Holding the asset across the reload keeps its address in use, so the pointer comparison below
  // cannot be met by a new copy placed at the same address.
  std::shared_ptr<UpgradeConfigScriptableObject> shared = first->upgradeConfig;
  ASSERT_EQ(first->upgradeCategoryNames, (std::vector<std::string>{"Strength", "Offline Earnings"}));
  EXPECT_EQ(first->GetUpgradeData("Strength").currentPrice(), 100);
  EXPECT_TRUE(first->Upgrade(0));
  shared->upgradeConfigData[0].currentLevel = 9;  // the store, not the shared copy, decides at creation
  scenes().loadSceneNow(0);
  UpgradeManager* second = UpgradeManager::instance.tryGet();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(firstAlive) << "the reload made a new manager";
  EXPECT_EQ(second->upgradeConfig.get(), shared.get());
  // Checking the level matters here: 9 would be clamped to the same last record, so the value 1.5
  // alone would not show which level was loaded.
  EXPECT_EQ(second->GetUpgradeData("Strength").currentLevel, 2);
  EXPECT_EQ(second->GetUpgradeData("Strength").currentValue(), 1.5f);
}

}  // namespace
}  // namespace sky::testing
