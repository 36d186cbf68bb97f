/*
 * Checks how a finished run is paid out in coins and diamonds, and how the sprites that show the
 * payout move. The fixture builds the wallet, power bar, loader, level counters, diamond reward,
 * outcome screen and coin collection by hand, so one call such as collectTheMoney can be followed
 * into the wallet, the settings store, the pulses and the canvas. Components reach the tests
 * through their static instances or through pointers kept by the fixture. Flying sprites are
 * copies of inactive templates under one canvas, where the tests look them up again by name.
 */
#include <vector>

#include "ProgressionFixture.h"
#include "platform/content/Copy.h"
#include "platform/ui/Text.h"
#include "progression/CoinMovingUi.h"
#include "progression/DiamondRewardSystem.h"
#include "progression/LevelLoader.h"
#include "progression/LevelingSystem.h"
#include "progression/MoneyEarnSystem.h"
#include "screens/CoreLoopUi.h"

namespace sky::testing {

using namespace skytoss;
namespace {

class RewardsTest : public ProgressionTest {
 protected:
  // With the bar at 100 and the strength factor 1.0 at level 1, the height is 100. A test that
  // needs another payout changes the ladder or the bar before it collects.
  void SetUp() override {
    ProgressionTest::SetUp();
    makeEconomy(100);
    // Whatever sequence the loader began while being created is stopped at once, because this
    // fixture supplies no level scenes to load.
    make<LevelLoader>("Loader", [](LevelLoader& l) { l.totalLevels = 5; }).stopAllSequences();
    make<LevelingSystem>("Levels", [this](LevelingSystem& l) {
      l.CurrentLevelText = &make<Text>("Current");
      l.nextLevelText = &make<Text>("Next");
    });
    canvas = &rt().createObject("Canvas");
    canvas->transform().setPosition({10, 20, 7});
    target = &rt().createObject("CoinTarget", &canvas->transform());
    target->transform().setPosition({900, 1800, 0});
    coinTemplate = &makeSprite("FlyingCoin");
    diamondTemplate = &makeSprite("FlyingDiamond");
    panel = &rt().createObject("Panel");
    nextButton = &rt().createObject("Next");
    collected = &make<Text>("Collected");
    total = &make<Text>("Total");
    make<DiamondRewardSystem>("Diamonds", [this](DiamondRewardSystem& d) {
      d.flyingDiamond = diamondTemplate;
      d.panel = panel;
      d.nextButton = nextButton;
      d.diamondCollectedText = collected;
      d.totalDiamondsText = total;
      d.coinMin = -30;
      d.coinMax = 30;
    });
    common = &rt().createObject("Common");
    make<CoreLoopUi>("Outcome", [this](CoreLoopUi& c) { c.commonLevel = common; });
    objToDisable = &rt().createObject("RewardPanel");
    money = &make<MoneyEarnSystem>("Money", [this](MoneyEarnSystem& m) {
      m.objToDisable = objToDisable;
      m.flyingMoney = coinTemplate;
      m.coinMin = -40;
      m.coinMax = 40;
    });
  }

  /// An inactive sprite template at (300, 400, 5) under the canvas that flies towards the target.
  SceneObject& makeSprite(const std::string& name, float speed = 0, float delay = 0) {
    SceneObject& t = rt().createObject(name, &canvas->transform());
    t.transform().setPosition({300, 400, 5});
    // Switched off before the mover is added, so the template stays put and serves as a source for
    // copies, which are activated instead.
    t.setActive(false);
    CoinMovingUi& c = t.addComponent<CoinMovingUi>();
    c.toTransform = &target->transform();
    // At the default speed of 0 a copy covers no distance, so the tests that count copies or check
    // positions still find them where they were spawned.
    c.speed = speed;
    c.delay = delay;
    return t;
  }
  /// Live copies of a template: its siblings with the same name.
  std::vector<SceneObject*> copiesOf(const SceneObject& templ) {
    // The lookup depends on a copy keeping its template's name. The template is left out by
    // address, since its name matches too.
    std::vector<SceneObject*> out;
    for (Transform* c : canvas->transform().children())
      if (&c->object() != &templ && c->object().name() == templ.name() && !c->object().destroyed())
        out.push_back(&c->object());
    return out;
  }

  // Unset until SetUp has run. The runtime owns the objects, so these pointers do not outlive the
  // host.
  SceneObject *canvas, *target, *coinTemplate, *diamondTemplate, *panel, *nextButton, *common, *objToDisable;
  Text *collected, *total;
  MoneyEarnSystem* money;
};

// The height is 1.355 x 100 = 135.5 and 135 coins are paid, where rounding would give 136. The
// same call hides the reward panel, spawns the coins and moves both level counters on to 2.
TEST_F(RewardsTest, CollectPaysTheTruncatedHeightBurstsFiftyCoinsAndAdvances) {
  catalogue->upgradeConfigData[0].levels[1].value = 1.355f;
  ASSERT_EQ(UpgradeManager::instance->returnTheCurrentStrengthLevel(), 135.5f);
  money->collectTheMoney();
  EXPECT_EQ(EconomyManager::instance->totalCoins, 135);
  EXPECT_EQ(store().getInt("TOTAL_COINS"), 135);
  EXPECT_FALSE(objToDisable->activeSelf());
  const auto coins = copiesOf(*coinTemplate);
  ASSERT_EQ(coins.size(), 50u);
  for (SceneObject* c : coins) {
    const Vector3 p = c->transform().position();
    EXPECT_TRUE(c->activeSelf());
    // The template lies at depth 5, so a 0 shows that the depth is reset and not inherited.
    EXPECT_EQ(p.z, 0.0f);
    // The spread is the template's position plus coinMin to coinMax, here 260 to 340 in x and 360
    // to 440 in y.
    EXPECT_GE(p.x, 300 - 40.0f);
    EXPECT_LE(p.x, 300 + 40.0f);
    EXPECT_GE(p.y, 400 - 40.0f);
    EXPECT_LE(p.y, 400 + 40.0f);
    EXPECT_EQ(c->transform().parent(), &canvas->transform());
  }
  EXPECT_EQ(store().getInt("CURRENTLEVEL"), 2);
  EXPECT_EQ(store().getInt("SCENEX"), 2);
  EXPECT_EQ(softPulses(), 3) << "two of its own and one from the restart";
  EXPECT_FALSE(coinTemplate->activeSelf());
}

// Power 0 makes the height 1.0 x 0 = 0, which is raised to the minimum of 50 before it is paid.
TEST_F(RewardsTest, TheLowerClampPaysExactlyFifty) {
  PowerBar::instance->currentPower = 0;
  money->collectTheMoney();
  EXPECT_EQ(EconomyManager::instance->totalCoins, 50);
}

TEST_F(RewardsTest, SpawnDiamondsKeepsTheExcessOverFiftyAndFliesTheRest) {
  struct Case {
    int amount, flying, stored;
  };
  // At most 50 diamonds fly and the excess goes straight to the store: 80 gives 50 copies and 5 +
  // 30 = 35 stored. An amount of 0 still hides the panel and the button and gives its pulse.
  for (const Case& c : {Case{80, 50, 30}, Case{50, 50, 0}, Case{30, 30, 0}, Case{0, 0, 0}}) {
    store().setInt("DIAMONDS", 5);
    panel->setActive(true);
    nextButton->setActive(true);
    haptics().clear();
    // Copies left by the previous case would be counted again. The loop walks a separate list, so
    // removing children does not disturb it.
    for (SceneObject* d : copiesOf(*diamondTemplate)) destroyNow(*d);
    DiamondRewardSystem::instance->spawnDiamonds(c.amount);
    EXPECT_EQ(copiesOf(*diamondTemplate).size(), static_cast<size_t>(c.flying)) << c.amount;
    EXPECT_EQ(store().getInt("DIAMONDS"), 5 + c.stored) << c.amount;
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(nextButton->activeSelf());
    EXPECT_EQ(softPulses(), 1);
    for (SceneObject* d : copiesOf(*diamondTemplate)) EXPECT_EQ(d->transform().position().z, 0.0f);
  }
  host->step(2);  // the first physics step is due in the second frame
  // The last case stored 5 + 0, hence the 5.
  EXPECT_EQ(total->text, "5") << "the total text follows the store every physics step";
}

// The raw count and the multiplier are kept apart and multiplied when read, so with no multiplier
// set four counted diamonds show as +0.
TEST_F(RewardsTest, CountedDiamondsShowMultipliedAndPayOnlyWithAMultiplier) {
  DiamondRewardSystem& d = *DiamondRewardSystem::instance;
  d.setTheDiamondsAmount(4);
  EXPECT_EQ(collected->text, "+0");
  EXPECT_EQ(d.returnTheDiamonds(), 0);
  // The four diamonds are still counted although they showed as 0. Without this reset the next
  // three would read (4 + 3) x 2 = 14.
  d.diamonds = 0;
  d.setTheMultiplierFactor(2);
  EXPECT_EQ(d.returnTheMultiplyX(), 2);
  d.setTheDiamondsAmount(3);
  EXPECT_EQ(collected->text, "+6");
  d.setTheDiamondsAmount(3);
  EXPECT_EQ(collected->text, "+12");
  EXPECT_EQ(d.returnTheDiamonds(), 12);
}

TEST_F(RewardsTest, SpritesWaitFlyArriveAndVanishWithAPulse) {
  // Speed 600 units/s from (300, 400) to (900, 1800): about 1523 units, 5 units short after ~2.53 s.
  CoinMovingUi& flyer = coinTemplate->expectComponent<CoinMovingUi>();
  flyer.speed = 600;
  flyer.delay = 0.5f;
  SceneObject& copy = copyOf(*coinTemplate, &canvas->transform());
  copy.setActive(true);
  // Arrival destroys the copy, so its end is observed through this reference; the plain references
  // must not be used after that.
  Ref<SceneObject> alive(copy);
  CoinMovingUi& moving = copy.expectComponent<CoinMovingUi>();
  host->runFor(0.45f);
  EXPECT_FALSE(moving.canMove);
  EXPECT_EQ(copy.transform().position(), Vector3(300, 400, 5));
  host->runFor(0.1f);
  EXPECT_TRUE(moving.canMove);
  haptics().clear();
  // By now 2.55 s have passed, of which about 2.05 s were flight, or some 1230 of the 1523 units.
  // The next second takes it past arrival.
  host->runFor(2.0f);
  ASSERT_TRUE(alive);
  EXPECT_EQ(softPulses(), 0);
  host->runFor(1.0f);
  EXPECT_FALSE(alive);
  EXPECT_EQ(softPulses(), 1);

  // Speed 0: never arrives. Started within 5 units: gone in its first frame.
  flyer.speed = 0;
  flyer.delay = 0;
  SceneObject& still = copyOf(*coinTemplate, &canvas->transform());
  still.setActive(true);
  Ref<SceneObject> stillAlive(still);
  // Three units short in x and y is a distance of about 4.2, inside the arrival radius of 5. The
  // earlier copy was made before this move and stays far away.
  coinTemplate->transform().setPosition({897, 1797, 0});
  SceneObject& near = copyOf(*coinTemplate, &canvas->transform());
  near.setActive(true);
  Ref<SceneObject> nearAlive(near);
  host->step();
  EXPECT_FALSE(nearAlive);
  host->runFor(3.0f);
  EXPECT_TRUE(stillAlive);
  EXPECT_TRUE(Log::errors().empty());
}

}  // namespace
}  // namespace sky::testing
