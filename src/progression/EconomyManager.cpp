/*
 * Holds the coin and gem totals in memory and writes each change to the settings store before
 * subscribers hear of it. Totals are loaded at creation and announced at the first frame, so a
 * display can subscribe in between and still start with the right number.
 */
#include "progression/EconomyManager.h"

#include "platform/content/TypeRegistry.h"
#include "platform/store/SettingsStore.h"
#include "progression/CoinMath.h"

namespace skytoss {

using namespace sky;

void EconomyManager::onCreated() {
  instance = this;
  totalCoins = Settings::getInt(coinsPrefsKey, 0);
  totalGems = Settings::getInt(gemsPrefsKey, 0);
}

void EconomyManager::onFirstFrame() {
  // Lets displays that subscribed at creation show the loaded totals.
  if (!OnGemAmountChanged.empty()) OnGemAmountChanged.raise(0);
  // A change of 0 means that nothing was earned or spent; handlers that need the balance read
  // totalCoins.
  if (!OnCoinAmountChanged.empty()) OnCoinAmountChanged.raise(0);
}

void EconomyManager::AddCoins(int amount) {
  totalCoins = CoinMath::addSaturated(totalCoins, amount);
  Settings::setInt(coinsPrefsKey, totalCoins);
  // Raised last, so a handler that reads totalCoins or the store finds the new total.
  if (!OnCoinAmountChanged.empty()) OnCoinAmountChanged.raise(amount);
}

void EconomyManager::AddGems(int amount) {
  totalGems = CoinMath::addSaturated(totalGems, amount);
  Settings::setInt(gemsPrefsKey, totalGems);
  if (!OnGemAmountChanged.empty()) OnGemAmountChanged.raise(amount);
}

void EconomyManager::registerType(TypeRegistry& r) {
  r.component<EconomyManager>()
      .field("totalCoins", &EconomyManager::totalCoins)
      .hint("Coins held now; replaced by the saved total at start.")
      .field("totalGems", &EconomyManager::totalGems)
      .hint("Gems held now; replaced by the saved total at start.")
      .method("AddCoins", &EconomyManager::AddCoins)
      .method("AddGems", &EconomyManager::AddGems);
}

}  // namespace skytoss
