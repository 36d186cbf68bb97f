/*
 * Checks what follows a win, a loss, a restart and running out of moves, mostly by the time each
 * step takes. OutcomeTest runs the real loader content, so a restart goes through the outcome
 * screen, the reload of scene 0 and the loader to the next level scene. MovesTest builds only the
 * outcome screen, danger overlay and move counter by hand. Delays are bracketed: one check falls
 * just before the due time and another just after it.
 */
#include <vector>

#include "level_play/DangerEffect.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/CoinMovingUi.h"
#include "progression/DiamondRewardSystem.h"
#include "progression/LevelLoader.h"
#include "progression/LevelingSystem.h"
#include "progression/ProgressionFixture.h"
#include "screens/CoreLoopUi.h"
#include "screens/MovesUiManager.h"

namespace sky::testing {

using namespace skytoss;
namespace {

/// The game content of the loader and four level scenes, with the loader scene shown and level 1 loaded.
class OutcomeTest : public ProgressionTest {
 protected:
  // May run more than once in a test. Each run writes the content to a new folder, replaces the
  // host and fetches all pointers again, because those from the previous host are no longer valid.
  void SetUp() override {
    ProgressionTest::SetUp();
    useContent(gameContent());
    scenes().loadSceneNow(0);
    ASSERT_TRUE(runUntilLoaded([&] { return alive("Level 1") != nullptr; }));
    ui = CoreLoopUi::instance.tryGet();
    ASSERT_NE(ui, nullptr);
    win = ui->WinPanel.get();
    death = ui->deathPanel.get();
    hud = ui->hudCanvas.get();
    // Kept as a reference that turns false when the object is destroyed, which is how the tests
    // notice the reload.
    common = Ref<SceneObject>(ui->commonLevel.get());
  }

  /// A diamond reward in the level scene, with a template that never flies.
  DiamondRewardSystem& makeDiamonds(int diamonds, int multiplyer) {
    SceneObject& parent = rt().createObject("DiamondLayer");
    SceneObject& templ = rt().createObject("FlyingDiamond", &parent.transform());
    templ.setActive(false);
    templ.addComponent<CoinMovingUi>().toTransform = &parent.transform();
    templ.transform().setPosition({500, 500, 0});
    diamondLayer = &parent;
    return make<DiamondRewardSystem>("Diamonds", [&](DiamondRewardSystem& d) {
      d.flyingDiamond = &templ;
      d.panel = &rt().createObject("Panel");
      d.nextButton = &rt().createObject("Next");
      d.diamondCollectedText = &make<Text>("Collected");
      d.totalDiamondsText = &make<Text>("Total");
      d.diamonds = diamonds;
      d.multiplyer = multiplyer;
    });
  }
  // One child is the template itself. The layer pointer is usable only until its scene is
  // reloaded.
  int flyingDiamonds() { return diamondLayer ? diamondLayer->transform().childCount() - 1 : 0; }
  int levelStarts() {
    int n = 0;
    for (const auto& e : Analytics::current().sent()) n += e.event == "level_started";
    return n;
  }
  /// Frames until the loader scene has been reloaded (the common object gone), counting the seconds.
  float secondsUntilReload() {
    // The 5 s limit ends the wait if no reload comes; the result is then far from any expected
    // delay and the caller's check fails.
    float t = 0;
    while (common && t < 5) {
      host->step();
      t += host->options().frameTime;
    }
    return t;
  }

  CoreLoopUi* ui = nullptr;
  SceneObject *win = nullptr, *death = nullptr, *hud = nullptr, *diamondLayer = nullptr;
  Ref<SceneObject> common;
};

// The win is reported twice, yet the level moves only from 1 to 2 and one pulse is given. The
// checks at 0.95 s and 1.05 s enclose the one-second delay of the panel.
TEST_F(OutcomeTest, WinShowsThePanelAfterASecondAndAdvancesOnce) {
  haptics().clear();
  ui->onWinningGame();
  ui->onWinningGame();
  EXPECT_TRUE(ui->checkIfWon());
  host->runFor(0.95f);
  EXPECT_FALSE(win->activeSelf());
  EXPECT_TRUE(hud->activeSelf());
  host->runFor(0.1f);
  EXPECT_TRUE(win->activeSelf());
  EXPECT_FALSE(hud->activeSelf());
  host->runFor(2.0f);
  EXPECT_EQ(store().getInt("CURRENTLEVEL"), 2);
  EXPECT_EQ(store().getInt("SCENEX"), 2);
  EXPECT_EQ(softPulses(), 1);
}

// Checks at 1.2 s and 1.3 s enclose the delay of 1.25 s. The second report, made after the panel
// is up, adds no further pulse.
TEST_F(OutcomeTest, LossIsKnownAtOnceAndShownAfterOneAndAQuarterSeconds) {
  ui->onLoosingGame();
  EXPECT_TRUE(ui->checkIfLost());
  EXPECT_FALSE(ui->checkIfWon());
  host->runFor(1.2f);
  EXPECT_FALSE(death->activeSelf());
  host->runFor(0.1f);
  EXPECT_TRUE(death->activeSelf());
  EXPECT_FALSE(hud->activeSelf());
  ui->onLoosingGame();
  host->runFor(2.0f);
  EXPECT_EQ(store().getInt("CURRENTLEVEL"), 1) << "a loss does not advance";
  EXPECT_EQ(softPulses(), 1);
}

TEST_F(OutcomeTest, RestartWithDiamondsPaysThemLogsAndReloadsAfterTwoSeconds) {
  makeDiamonds(4, 3);
  Log::clear();
  ui->restartTheLevel(true);
  // Four diamonds times a multiplier of 3.
  EXPECT_EQ(flyingDiamonds(), 12);
  EXPECT_TRUE(Log::contains("RewardingGEms"));
  const float t = secondsUntilReload();
  EXPECT_NEAR(t, 2.0f, 0.02f);
  EXPECT_EQ(scenes().activeSceneIndex(), 0);
}

TEST_F(OutcomeTest, RestartWithoutDiamondsOrFromAnotherButtonReloadsAfterOneAndAQuarter) {
  // Payment needs both the win button and a product above zero. The first pass has the button but
  // 4 x 0 = 0, the second has 4 x 3 = 12 but comes from another button.
  for (bool winButton : {true, false}) {
    // The previous pass ended with the common object destroyed, so a new host and scene are
    // needed.
    SetUp();
    makeDiamonds(4, winButton ? 0 : 3);
    Log::clear();
    ui->restartTheLevel(winButton);
    EXPECT_EQ(flyingDiamonds(), 0);
    EXPECT_FALSE(Log::contains("RewardingGEms"));
    EXPECT_NEAR(secondsUntilReload(), 1.25f, 0.02f) << winButton;
    EXPECT_EQ(scenes().activeSceneIndex(), 0);
  }
}

TEST_F(OutcomeTest, TheLoopClosesByReloadingSceneZeroWhichLoadsTheNextLevel) {
  // Moves the saved level to 2 without playing a win, so the reload has a different level to pick.
  LevelingSystem::instance->UpdatePlayerPRefs();
  // Held by its life state, not its address: the allocator may put the new screen where the old one was.
  Ref<CoreLoopUi> oldUi(ui);
  ui->restartTheLevel(false);
  // The first start was sent for level 1 during SetUp, so a count of 2 means the next level has
  // begun.
  ASSERT_TRUE(runUntilLoaded([&] { return levelStarts() == 2; }));
  EXPECT_NE(alive("Level 2"), nullptr);
  EXPECT_FALSE(common) << "the old common object went";
  ASSERT_TRUE(CoreLoopUi::instance);
  EXPECT_FALSE(oldUi) << "the old outcome screen went";
  EXPECT_NE(CoreLoopUi::instance.lifeState(), oldUi.lifeState());
  EXPECT_EQ(Analytics::current().sent().back().label, "Level2");
  // A loss restarts the same level.
  common = Ref<SceneObject>(CoreLoopUi::instance->commonLevel.get());
  // The saved level is not advanced this time, so the third start is again Level2.
  CoreLoopUi::instance->onLoosingGame();
  CoreLoopUi::instance->restartTheLevel(false);
  ASSERT_TRUE(runUntilLoaded([&] { return levelStarts() == 3; }));
  EXPECT_FALSE(common);
  EXPECT_NE(alive("Level 2"), nullptr);
  EXPECT_EQ(Analytics::current().sent().back().label, "Level2");
  EXPECT_TRUE(Log::errors().empty());
}

TEST_F(OutcomeTest, ALevelSceneStartedAloneDivertsToTheLoaderScene) {
  scenes().loadSceneNow(2);  // Common survives: no diversion
  host->step();
  EXPECT_EQ(scenes().activeSceneIndex(), 2);
  // A new host has no Common object, which is what makes the level scene send the player to scene
  // 0.
  openHost();  // a fresh run that starts at a level scene
  scenes().loadSceneNow(3);
  host->step();
  EXPECT_EQ(scenes().activeSceneIndex(), 0);
}

class MovesTest : public ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    make<HapticManager>("Haptics");
    outcome = &make<CoreLoopUi>("Outcome", [this](CoreLoopUi& c) {
      c.deathPanel = &rt().createObject("Death");
      c.hudCanvas = &rt().createObject("Hud");
    });
    warning = &rt().createObject("OutOfMoves");
    warning->setActive(false);
    SceneObject& overlay = rt().createObject("Danger");
    overlay.addComponent<Image>();
    danger = &overlay.addComponent<DangerEffect>();
    danger->textOutOFMoves = warning;
    moves = &make<MovesUiManager>("Moves");
    // One frame is run so that first-frame work of the components is done before a test grants
    // moves.
    host->step();
  }
  CoreLoopUi* outcome;
  DangerEffect* danger;
  SceneObject* warning;
  MovesUiManager* moves;
};

// Reaching 0 starts a two-second wait; the checks at 1.95 s and 2.05 s enclose its end.
TEST_F(MovesTest, TheLastMoveDeclaresTheLossTwoSecondsLater) {
  moves->increaseTheMovesCount(1);
  moves->decreaseTheMoves();
  EXPECT_EQ(moves->returnTheAvailableMoves(), 0);
  host->runFor(1.95f);
  EXPECT_FALSE(outcome->checkIfLost());
  host->runFor(0.1f);
  EXPECT_TRUE(outcome->checkIfLost());
}

// Going from 3 to 2 starts no wait at all. Going from 1 to 0 does, but the two moves granted after
// 1 s are there when it runs out, so 3 s after the last move there is still no loss.
TEST_F(MovesTest, MovesGrantedDuringTheWaitCancelTheLoss) {
  moves->increaseTheMovesCount(3);
  moves->decreaseTheMoves();
  EXPECT_EQ(moves->returnTheAvailableMoves(), 2);
  host->runFor(3.0f);
  EXPECT_FALSE(outcome->checkIfLost());
  moves->increaseTheMovesCount(1);
  moves->decreaseTheMoves();
  host->runFor(1.0f);
  moves->increaseTheMovesCount(2);
  host->runFor(2.0f);
  EXPECT_FALSE(outcome->checkIfLost());
  EXPECT_EQ(moves->returnTheAvailableMoves(), 2);
}

TEST_F(MovesTest, GrantingReplacesTheCountAndStopsTheDangerOverlay) {
  moves->increaseTheMovesCount(2);
  danger->startingTheEffect(3.0f);
  EXPECT_TRUE(danger->canFill);
  EXPECT_TRUE(warning->activeSelf());
  // The count is set, not added to: 2 followed by 5 gives 5 and not 7. The same call ends the
  // overlay and hides its warning.
  moves->increaseTheMovesCount(5);
  EXPECT_EQ(moves->returnTheAvailableMoves(), 5);
  EXPECT_FALSE(danger->canFill);
  EXPECT_FALSE(warning->activeSelf());
  moves->increaseTheMovesCount(0);
  moves->decreaseTheMoves();  // at 0 already: the loss still comes
  host->runFor(2.1f);
  EXPECT_TRUE(outcome->checkIfLost());
}

}  // namespace
}  // namespace sky::testing
