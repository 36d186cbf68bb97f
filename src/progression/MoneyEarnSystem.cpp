/*
 * Pays out the reward at the end of a level and moves the game on to the next one. The payout runs
 * in one pass: coins into the wallet, flying copies for show, level record advanced, restart
 * requested. The copy helper is a free function because the offline earnings use it too.
 */
#include "progression/MoneyEarnSystem.h"

#include "level_play/HapticManager.h"
#include "platform/content/Copy.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Telemetry.h"
#include "progression/CoinMath.h"
#include "progression/EconomyManager.h"
#include "progression/LevelingSystem.h"
#include "progression/UpgradeManager.h"
#include "screens/CoreLoopUi.h"
#include "screens/UIController.h"

namespace skytoss {

using namespace sky;

// Draws a separate offset for each axis, so the copies scatter over a square: a template at (100,
// 200) with offsets -30 and 20 puts one at (70, 220). A count of 0 or less makes none. Each copy
// is activated here, so the template itself can stay hidden.
void spawnFlyingCopies(const SceneObject& templ, int count, float offsetMin, float offsetMax) {
  for (int i = 0; i < count; ++i) {
    SceneObject& copy = copyOf(templ, templ.transform().parent());
    const float dx = Random::range(offsetMin, offsetMax);
    const float dy = Random::range(offsetMin, offsetMax);
    const Vector3 from = templ.transform().position();
    copy.transform().setPosition({from.x + dx, from.y + dy, 0.0f});
    copy.setActive(true);
  }
}

void MoneyEarnSystem::collectTheMoney() {
  // The set height, and on top the bonus of a flight that dodged every rock.
  const int height = CoinMath::truncateSaturated(UpgradeManager::instance->returnTheCurrentStrengthLevel());
  const UIController* ui = UIController::instance.tryGet();
  // The bonus counts as 0 when there is no UIController, but the upgrade and economy managers must
  // be present. A height of 120.7 with a bonus of 30 pays 150.
  const int amount = CoinMath::addSaturated(height, ui ? ui->cleanFlightBonusCoins() : 0);
  EconomyManager::instance->AddCoins(amount);
  if (Telemetry* t = Telemetry::find()) t->record("coins_earned", {{"source", std::string("reward")}, {"amount", int64_t{amount}}});
  objToDisable->setActive(false);
  // Only for show: the number of copies is fixed and does not follow the amount, which is already
  // in the wallet.
  spawnFlyingCopies(*flyingMoney, flyingCoins, coinMin, coinMax);
  // Must come before the restart, so that whatever loads next finds the advanced level record.
  LevelingSystem::instance->UpdatePlayerPRefs();
  HapticManager::instance->playTheSoftHaptics();
  CoreLoopUi::instance->restartTheLevel(true);
  HapticManager::instance->playTheSoftHaptics();
}

void MoneyEarnSystem::registerType(TypeRegistry& r) {
  r.component<MoneyEarnSystem>()
      .field("objToDisable", &MoneyEarnSystem::objToDisable)
      .hint("Object hidden when the money is collected.")
      .field("flyingMoney", &MoneyEarnSystem::flyingMoney)
      .hint("Template of one flying coin; copies go under the template's own parent.")
      .field("coinMin", &MoneyEarnSystem::coinMin)
      .hint("Lower bound of the random offset of a flying copy from the template, per axis.")
      .field("coinMax", &MoneyEarnSystem::coinMax)
      .hint("Upper bound of the random offset of a flying copy from the template, per axis.")
      .method("collectTheMoney", &MoneyEarnSystem::collectTheMoney);
}

}  // namespace skytoss
