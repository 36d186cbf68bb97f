/*
 * Shows the outcome of a level and returns the game to scene 0. Win and loss each set a flag and
 * start a delayed sequence that swaps the HUD for a panel. The restart is a separate step that
 * callers such as the money payout request, and its delay depends on whether diamonds are paid.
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
  // The flag is set before the sequence starts, so a repeated call during the one-second wait does
  // not begin a second one.
  if (hasWon) return;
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
    // With at least one diamond the restart waits 2 seconds instead of 1.25, giving the spawned
    // diamonds more time on screen. The return below keeps the shorter restart from being started
    // as well.
    if (d >= 1) {
      reward.spawnDiamonds(d);
      startSequence(restartSequence(2.0f));
      Log::info("RewardingGEms");
      return;
    }
  }
  startSequence(restartSequence(1.25f));
}

// The wait runs inside the sequence, so restartTheLevel returns at once and its caller continues
// while the level is still present.
Sequence CoreLoopUi::restartSequence(float delay) {
  co_await wait(delay);
  // At the end of the frame, before the requested load: this sequence may live on that very object.
  destroyAtEndOfFrame(*commonLevel);
  scenes().loadScene(0);
}

void CoreLoopUi::registerType(TypeRegistry& r) {
  r.component<CoreLoopUi>()
      .field("startingPanel", &CoreLoopUi::startingPanel)
      .field("commonLevel", &CoreLoopUi::commonLevel)
      .field("WinPanel", &CoreLoopUi::WinPanel)
      .field("deathPanel", &CoreLoopUi::deathPanel)
      .field("hudCanvas", &CoreLoopUi::hudCanvas)
      .method("onWinningGame", &CoreLoopUi::onWinningGame)
      .method("onLoosingGame", &CoreLoopUi::onLoosingGame)
      .method("restartTheLevel", &CoreLoopUi::restartTheLevel);
}

}  // namespace skytoss
