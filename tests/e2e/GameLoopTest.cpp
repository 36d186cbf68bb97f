// Whole level plays of the shipped game by the bot: counters, scene order, coins, reports, and no leftovers.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Bot.h"
#include "e2e/GameFixture.h"
#include "platform/animation/AnimationPlayers.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/NumberText.h"
#include "platform/services/Analytics.h"
#include "platform/store/SettingsStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"
#include "progression/CoinMath.h"
#include "progression/EconomyManager.h"
#include "progression/CurrencyFormatter.h"
#include "progression/LevelLoader.h"
#include "progression/LocalTimeStamp.h"
#include "progression/OfflineEarningsManager.h"
#include "progression/PersistedKeys.h"
#include "progression/UpgradeData.h"
#include "progression/UpgradeManager.h"
#include "screens/UIController.h"

namespace skytoss::testing {
namespace {

namespace keys = skytoss::PersistedKeys;

int stored(const char* key, int missing = -1) { return sky::Settings::getInt(key, missing); }

/// What is alive in the runtime, leaving out the template files the content library keeps loaded (a
/// cache that grows once per file, checked on its own).
struct Footprint {
  size_t objects = 0, components = 0, sequences = 0, tweens = 0, animationPlayers = 0;
  bool operator==(const Footprint&) const = default;
};

void PrintTo(const Footprint& f, std::ostream* os) {
  *os << "{objects " << f.objects << ", components " << f.components << ", sequences " << f.sequences
      << ", tweens " << f.tweens << ", animation players " << f.animationPlayers << "}";
}

void countSubtree(const sky::Transform& t, size_t& objects, size_t& components) {
  ++objects;
  for (const auto& c : t.object().allComponents()) components += dynamic_cast<const sky::Transform*>(c.get()) == nullptr;
  for (const sky::Transform* c : t.children()) countSubtree(*c, objects, components);
}

/// The root that holds loaded template files, or nullptr before the first one.
sky::SceneObject* templateCache(sky::Runtime& rt) {
  for (sky::SceneObject* root : rt.rootObjects())
    for (const sky::Transform* c : root->transform().children())
      if (!rt.service<sky::ContentLibrary>()->templatePathOf(c->object()).empty()) return root;
  return nullptr;
}

Footprint footprint(sky::Runtime& rt) {
  Footprint f;
  f.objects = rt.objectCount();
  f.components = rt.liveComponents().size();
  if (sky::SceneObject* cache = templateCache(rt)) {
    size_t objects = 0, components = 0;
    countSubtree(cache->transform(), objects, components);
    f.objects -= objects;
    f.components -= components;
  }
  f.sequences = rt.sequences().count();
  f.tweens = sky::Tweens::current().activeCount();
  f.animationPlayers = rt.service<sky::AnimationSystem>()->playerCount();
  return f;
}

/// One level play as seen from outside the bot.
struct Play {
  LevelPlayReport report;
  int sceneIndexAtStart = -1;  ///< the stored scene index when the level scene is up
  int coinsAtStart = -1;       ///< the stored coin total then
  Footprint atLevelLoad;       ///< the runtime once the level scene's objects exist
  float rewardHeight = -1;     ///< the maximum height when the reward panel shows
  float cleanBonus = -1;       ///< the shop's clean-flight bonus fraction then
  std::string rewardText;      ///< what the reward panel says
  std::string returnLine;      ///< the offline earnings line at the start, when shown
  float offlineValue = -1;     ///< the "Offline Earnings" value at the start
  Footprint afterReload;       ///< the runtime once scene 0 is back
  int currentLevelAfter = -1, nextLevelAfter = -1, sceneIndexAfter = -1, coinsAfter = -1;

  int paid() const { return coinsAfter - coinsAtStart + report.coinsSpent; }
  /// What the rules pay: the height truncated, and a clean flight's bonus on top.
  int expectedPay() const {
    const int bonus = report.reachedTop ? skytoss::CoinMath::truncateSaturated(rewardHeight * cleanBonus) : 0;
    return skytoss::CoinMath::truncateSaturated(rewardHeight) + bonus;
  }
};

class GameLoopTest : public GameTest {
 protected:
  Play play(Bot& bot) {
    Play p;
    bool levelUp = false;
    bot.onFrame([&] {
      // The end of the frame that brought the level scene in, before any of its frames ran.
      if (levelUp || sky::SceneManager::current().activeSceneIndex() < 1) return;
      levelUp = true;
      p.atLevelLoad = footprint(host->runtime());
    });
    bot.onMoment([&](BotMoment m) {
      if (m == BotMoment::LevelStart) {
        p.sceneIndexAtStart = stored(keys::sceneIndex);
        p.coinsAtStart = stored(keys::totalCoins, 0);
        p.offlineValue = skytoss::UpgradeManager::instance->GetUpgradeData("Offline Earnings").currentValue();
        if (auto* line = skytoss::OfflineEarningsManager::instance->returnText.tryGet())
          if (line->object().activeInHierarchy()) p.returnLine = line->text;
      } else if (m == BotMoment::Reward) {
        p.rewardHeight = skytoss::UpgradeManager::instance->returnTheCurrentStrengthLevel();
        p.cleanBonus = skytoss::UIController::instance->cleanFlightBonus;
        p.rewardText = skytoss::UIController::instance->earnedMoneyText->text;
      }
    });
    p.report = bot.playOne();
    bot.onMoment({});
    bot.onFrame({});
    p.afterReload = footprint(host->runtime());
    p.currentLevelAfter = stored(keys::currentLevel);
    p.nextLevelAfter = stored(keys::nextLevel);
    p.sceneIndexAfter = stored(keys::sceneIndex);
    p.coinsAfter = stored(keys::totalCoins, 0);
    return p;
  }

  static BotOptions botOptions(uint64_t seed) {
    BotOptions o;
    o.skill = 0.8;
    o.seed = seed;
    return o;
  }

  static std::vector<std::pair<std::string, std::string>> reportsOf(const std::vector<sky::AnalyticsEvent>& events) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const sky::AnalyticsEvent& e : events) out.emplace_back(e.event, e.label);
    return out;
  }
};

TEST_F(GameLoopTest, PlaysFromAFreshInstallAdvanceTheCountersWrapTheScenesAndPayTheHeight) {
  openGame();
  startAtLoader();
  const Footprint atLaunch = footprint(host->runtime());
  ASSERT_NE(skytoss::LevelLoader::instance.tryGet(), nullptr);
  ASSERT_EQ(skytoss::LevelLoader::instance->totalLevels, levelSceneCount() + 1);
  ASSERT_EQ(levelSceneCount(), 12) << "the shipped loader's scene count changed";
  Bot bot(*host, botOptions(11));

  std::vector<Play> plays;
  // Every level scene once, and the first again.
  const int count = levelSceneCount() + 1;
  for (int i = 0; i < count; ++i) {
    plays.push_back(play(bot));
    ASSERT_TRUE(plays.back().report.finished) << "play " << i + 1 << ": " << plays.back().report.failure;
  }

  // The scene index of each play and of the one after the last.
  std::vector<int> scenes;
  for (int i = 0; i <= count; ++i) scenes.push_back(i % levelSceneCount() + 1);
  int paidInAll = 0, spentInAll = 0;
  for (size_t i = 0; i < plays.size(); ++i) {
    const Play& p = plays[i];
    SCOPED_TRACE("play " + std::to_string(i + 1) + ": " + describe(p.report));
    const int level = static_cast<int>(i) + 1;
    EXPECT_EQ(p.report.level, level);
    EXPECT_EQ(p.currentLevelAfter, level + 1);
    EXPECT_EQ(p.nextLevelAfter, level + 2);
    EXPECT_EQ(p.report.sceneIndex, scenes[i]);
    EXPECT_EQ(p.sceneIndexAtStart, scenes[i]);
    EXPECT_EQ(p.sceneIndexAfter, scenes[i + 1]);

    // The payout is the maximum height truncated, whether the flight reached it or a rock ended it, and
    // a flight that reached it without a rock hit earns the bonus on top.
    ASSERT_GE(p.rewardHeight, 50.0f);
    EXPECT_EQ(p.rewardText, "$" + sky::toText(p.rewardHeight));
    EXPECT_GT(p.cleanBonus, 0.0f);
    EXPECT_EQ(p.paid(), p.expectedPay());
    EXPECT_FLOAT_EQ(p.report.heightGoal, p.rewardHeight);
    if (p.report.reachedTop) {
      EXPECT_GE(p.report.heightReached, p.rewardHeight - 1.0f);
    }
    EXPECT_EQ(p.coinsAtStart, i == 0 ? 0 : plays[i - 1].coinsAfter);
    EXPECT_GE(p.report.coinsSpent, 0);
    paidInAll += p.paid();
    spentInAll += p.report.coinsSpent;

    EXPECT_EQ(p.afterReload, atLaunch) << "left over after the reload of scene 0";
  }
  EXPECT_EQ(stored(keys::totalCoins, 0), paidInAll - spentInAll);
  EXPECT_GT(spentInAll, 0) << "the bot never bought an upgrade, so the shop was not exercised";
  // The same level scene, loaded a second time, brings in exactly what it did the first time.
  EXPECT_EQ(plays[static_cast<size_t>(count) - 1].atLevelLoad, plays[0].atLevelLoad);

  std::vector<std::pair<std::string, std::string>> expected;
  for (int level = 1; level <= count; ++level) {
    expected.emplace_back("level_started", "Level" + std::to_string(level));
    expected.emplace_back("level_finished", "Level" + std::to_string(level));
  }
  const std::vector<sky::AnalyticsEvent>& sent = sky::Analytics::current().sent();
  EXPECT_EQ(reportsOf(sent), expected);
  for (const sky::AnalyticsEvent& e : sent) {
    if (e.event != "level_finished") continue;
    const Play& p = plays[static_cast<size_t>(std::stoi(e.label.substr(5)) - 1)];
    EXPECT_EQ(e.completed, p.report.reachedTop) << e.label;
  }
  EXPECT_EQ(sky::Analytics::current().readBack(), sent);

  // Each template file is loaded once, however many level plays use it.
  sky::Runtime& rt = host->runtime();
  sky::SceneObject* cache = templateCache(rt);
  ASSERT_NE(cache, nullptr) << "no level play spawned an obstacle";
  std::set<std::string> files;
  for (const sky::Transform* t : cache->transform().children()) {
    const std::string path = rt.service<sky::ContentLibrary>()->templatePathOf(t->object());
    EXPECT_FALSE(path.empty()) << t->object().name();
    EXPECT_TRUE(files.insert(path).second) << path << " is loaded twice";
  }

  EXPECT_TRUE(sky::Log::errors().empty()) << sky::Log::errors().front();
}

TEST_F(GameLoopTest, ARestartOfTheProgramBetweenPlaysContinuesWhereTheLastPlayLeftOff) {
  openGame();
  startAtLoader();
  Play first;
  {
    Bot bot(*host, botOptions(3));
    first = play(bot);
  }
  ASSERT_TRUE(first.report.finished) << first.report.failure;

  openGame();
  startAtLoader();
  Bot bot(*host, botOptions(4));
  const Play second = play(bot);
  ASSERT_TRUE(second.report.finished) << second.report.failure;

  EXPECT_EQ(second.report.level, 2);
  EXPECT_EQ(second.report.sceneIndex, 2);
  EXPECT_EQ(second.currentLevelAfter, 3);
  EXPECT_EQ(second.sceneIndexAfter, 3);
  EXPECT_EQ(second.coinsAtStart, first.coinsAfter);
  EXPECT_EQ(second.paid(), second.expectedPay());
  // This program run sent only its own play's reports; the file holds both runs'.
  EXPECT_EQ(reportsOf(sky::Analytics::current().sent()),
            (std::vector<std::pair<std::string, std::string>>{{"level_started", "Level2"}, {"level_finished", "Level2"}}));
  EXPECT_EQ(reportsOf(sky::Analytics::current().readBack()),
            (std::vector<std::pair<std::string, std::string>>{{"level_started", "Level1"},
                                                              {"level_finished", "Level1"},
                                                              {"level_started", "Level2"},
                                                              {"level_finished", "Level2"}}));
  EXPECT_TRUE(sky::Log::errors().empty()) << sky::Log::errors().front();
}

TEST_F(GameLoopTest, ADayAwayIsPaidOnceAtTheFirstPlayAndSaidOnScreen) {
  openGame();
  const sky::WallClock::Universal now = sky::WallClock::current().nowUniversal();
  sky::Settings::setString(keys::lastActiveTime,
                           sky::toText(skytoss::LocalTimeStamp::encode(now - std::chrono::hours(24))));
  startAtLoader();
  Bot bot(*host, botOptions(5));
  std::vector<Play> plays;
  for (int i = 0; i < 3; ++i) {
    plays.push_back(play(bot));
    ASSERT_TRUE(plays.back().report.finished) << plays.back().report.failure;
    if (i > 0) {
      EXPECT_EQ(plays.back().returnLine, "") << "play " << i + 1 << " said it again";
    }
  }
  const int expected = skytoss::CoinMath::truncateSaturated(10.0f * 24.0f * plays[0].offlineValue);
  ASSERT_GT(expected, 0);
  EXPECT_EQ(plays[0].coinsAtStart, expected);
  EXPECT_EQ(plays[0].returnLine, "+$" + skytoss::CurrencyFormatter::FormatMoney(expected) + " while you were away");
  for (size_t i = 1; i < plays.size(); ++i) EXPECT_EQ(plays[i].coinsAtStart, plays[i - 1].coinsAfter) << "play " << i + 1;
  EXPECT_TRUE(sky::Log::errors().empty()) << sky::Log::errors().front();
}

TEST_F(GameLoopTest, TheBotBuysOnlyLevelsThatChangeSomething) {
  // Rich, with every category at the top of its ladder but one: only that one is bought. (Level 1
  // shows no shop, so the first play only gets there.)
  openGame();
  startAtLoader();
  Bot bot(*host, botOptions(9));
  ASSERT_TRUE(bot.playOne().finished);
  std::vector<std::string> bought;
  for (int left : {2, -1}) {
    bot.onMoment([&](BotMoment m) {
      if (m != BotMoment::LevelStart) return;
      skytoss::UpgradeManager& upgrades = *skytoss::UpgradeManager::instance;
      for (int i = 0; i < static_cast<int>(upgrades.upgradeCategoryNames.size()); ++i) {
        skytoss::UpgradeData& c = upgrades.GetUpgradeData(i);
        c.currentLevel = i == left ? 1 : static_cast<int>(c.levels.size()) - 1;
      }
      skytoss::EconomyManager::instance->AddCoins(1000000);
    });
    const LevelPlayReport r = bot.playOne();
    ASSERT_TRUE(r.finished) << r.failure;
    bought.insert(bought.end(), r.upgradesBought.begin(), r.upgradesBought.end());
    for (const UpgradeBought& b : r.bought) EXPECT_NE(b.valueAfter, b.valueBefore) << b.category;
  }
  EXPECT_EQ(bought, std::vector<std::string>{"Flight Suit -> 2"});
}

}  // namespace
}  // namespace skytoss::testing
