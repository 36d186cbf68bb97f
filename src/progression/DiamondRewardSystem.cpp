/*
 * Counts diamonds during play, shows them multiplied, and pays out a reward as flying copies plus
 * a stored excess. The count and the multiplier are kept apart and combined only when shown or
 * returned. spawnDiamonds pays the amount it is given and does not read the count, so the caller
 * chooses the sum.
 */
#include "progression/DiamondRewardSystem.h"

#include <limits>

#include "level_play/HapticManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/math/NumberText.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "progression/CoinMath.h"
#include "progression/MoneyEarnSystem.h"
#include "progression/PersistedKeys.h"

namespace skytoss {

using namespace sky;

namespace {
// The product is formed in 64 bits and then held at the int bounds: 100000 * 50000 gives
// 2147483647 instead of wrapping.
int multiplied(int a, int b) {
  const int64_t p = static_cast<int64_t>(a) * b;
  if (p > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (p < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(p);
}
}  // namespace

// The label is rebuilt only here, so a multiplier set afterwards shows at the next call; while it
// is still 0 the text reads "+0".
void DiamondRewardSystem::setTheDiamondsAmount(int amount) {
  diamonds = CoinMath::addSaturated(diamonds, amount);
  diamondCollectedText->text = "+" + toText(multiplied(multiplyer, diamonds));
}

int DiamondRewardSystem::returnTheDiamonds() const { return multiplied(diamonds, multiplyer); }

void DiamondRewardSystem::spawnDiamonds(int amount) {
  HapticManager::instance->playTheSoftHaptics();
  panel->setActive(false);
  nextButton->setActive(false);
  // For 120 diamonds, 70 are added to the stored total at once and 50 fly. The flying part is not
  // stored here.
  if (amount > maxFlyingDiamonds) {
    const int kept = Settings::getInt(PersistedKeys::diamonds);
    Settings::setInt(PersistedKeys::diamonds, CoinMath::addSaturated(kept, amount - maxFlyingDiamonds));
    amount = maxFlyingDiamonds;
  } else if (amount < 1) {
    // A zero or negative amount spawns nothing, but the haptic has played and the panel and button
    // are already hidden.
    return;
  }
  spawnFlyingCopies(*flyingDiamond, amount, coinMin, coinMax);
}

// The total is read from the settings on each physics step, so changes stored elsewhere show up
// without a notification.
void DiamondRewardSystem::onPhysicsStep() {
  totalDiamondsText->text = toText(Settings::getInt(PersistedKeys::diamonds));
}

void DiamondRewardSystem::registerType(TypeRegistry& r) {
  r.component<DiamondRewardSystem>()
      .field("flyingDiamond", &DiamondRewardSystem::flyingDiamond)
      .hint("Template of one flying diamond.")
      .field("panel", &DiamondRewardSystem::panel)
      .hint("Panel hidden when the diamonds are paid out.")
      .field("nextButton", &DiamondRewardSystem::nextButton)
      .hint("Button hidden when the diamonds are paid out.")
      .field("diamondCollectedText", &DiamondRewardSystem::diamondCollectedText)
      .hint("Shows \"+\" and the multiplied count while the diamonds are counted.")
      .field("totalDiamondsText", &DiamondRewardSystem::totalDiamondsText)
      .hint("Shows the stored diamond total.")
      .field("coinMin", &DiamondRewardSystem::coinMin)
      .hint("Lower bound of the random offset of a flying copy from the template, per axis.")
      .field("coinMax", &DiamondRewardSystem::coinMax)
      .hint("Upper bound of the random offset of a flying copy from the template, per axis.")
      .method("setTheDiamondsAmount", &DiamondRewardSystem::setTheDiamondsAmount)
      .method("setTheMultiplierFactor", &DiamondRewardSystem::setTheMultiplierFactor)
      .method("spawnDiamonds", &DiamondRewardSystem::spawnDiamonds);
}

}  // namespace skytoss
