/*
 * Runs the end of a level: a win or loss is declared once, its panel appears after a short wait,
 * and a restart leads back to scene 0. The public calls return at once and leave the delayed work
 * to sequences. The hasWon and hasLost flags are shared with the queries in the header, and
 * nothing here resets them.
 */
#include "screens/CoreLoopUi.h"

#include "level_play/HapticManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/scene/SceneManager.h"
#include "progression/DiamondRewardSystem.h"
#include "progression/LevelingSystem.h"

namespace skytoss {

using namespace sky;

void CoreLoopUi::onCreated() { instance = this; }

void CoreLoopUi::onWinningGame() {
  if (hasWon) return;
  // Set before the wait begins, so a second call during the one-second delay is already ignored
  // and the level is not credited twice.
  hasWon = true;
  startSequence(winSequence());
}

void CoreLoopUi::onLoosingGame() {
  if (hasLost) return;
  hasLost = true;
  startSequence(looseSequence());
}

Sequence CoreLoopUi::winSequence() {
  co_await wait(1.0f);
  // checkIfWon() has been true for a second by the time this panel opens.
  WinPanel->setActive(true);
  hudCanvas->setActive(false);
  LevelingSystem::instance->UpdatePlayerPRefs();
  HapticManager::instance->playTheSoftHaptics();
  hudCanvas->setActive(false);
}

Sequence CoreLoopUi::looseSequence() {
  co_await wait(1.25f);
  deathPanel->setActive(true);
  hudCanvas->setActive(false);
  HapticManager::instance->playTheSoftHaptics();
}

void CoreLoopUi::restartTheLevel(bool isWinButton) {
  HapticManager::instance->playTheSoftHaptics();
  if (isWinButton) {
    DiamondRewardSystem& reward = *DiamondRewardSystem::instance;
    const int d = reward.returnTheDiamonds();
    // With no diamonds to pay, the win button falls through to the plain restart at the end.
    if (d >= 1) {
      reward.spawnDiamonds(d);
      // The wait is 0.75 s longer than the plain restart's, and the return below keeps a second
      // restart from being started as well.
      startSequence(restartSequence(2.0f));
      Log::info("RewardingGEms");
      return;
    }
  }
  startSequence(restartSequence(1.25f));
}

Sequence CoreLoopUi::restartSequence(float delay) {
  co_await wait(delay);
  // At the end of the frame, before the requested load: this sequence may live on that very object.
  destroyAtEndOfFrame(*commonLevel);
  scenes().loadScene(0);
}

void CoreLoopUi::registerType(TypeRegistry& r) {
  r.component<CoreLoopUi>()
      .field("startingPanel", &CoreLoopUi::startingPanel)
      .hint("Kept for the scene's layout; no operation uses it.")
      .field("commonLevel", &CoreLoopUi::commonLevel)
      .hint("The persistent common object, removed by a restart before the loader scene is loaded again.")
      .field("WinPanel", &CoreLoopUi::WinPanel)
      .hint("Panel shown when the level is won.")
      .field("deathPanel", &CoreLoopUi::deathPanel)
      .hint("Panel shown when the level is lost.")
      .field("hudCanvas", &CoreLoopUi::hudCanvas)
      .hint("The in-level heads-up display, hidden when the level is won or lost.")
      .method("onWinningGame", &CoreLoopUi::onWinningGame)
      .method("onLoosingGame", &CoreLoopUi::onLoosingGame)
      .method("restartTheLevel", &CoreLoopUi::restartTheLevel);
}

}  // namespace skytoss
