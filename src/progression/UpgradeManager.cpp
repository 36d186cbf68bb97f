/*
 * Loads the saved upgrade levels into the shared catalogue, answers queries about them and carries
 * out purchases. onCreated has to run first, since it fills the name map and name list that
 * GetUpgradeData looks in, while the strength and button queries read the catalogue by position.
 * The map points at the catalogue's own records, so a level raised by Upgrade is what later
 * queries read.
 */
#include "progression/UpgradeManager.h"

#include "level_play/PowerBar.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/CheckedIndex.h"
#include "platform/services/Telemetry.h"
#include "platform/core/Errors.h"
#include "platform/math/Mathf.h"
#include "platform/math/NumberText.h"
#include "platform/store/SettingsStore.h"
#include "progression/CoinMath.h"
#include "progression/EconomyManager.h"

namespace skytoss {

using namespace sky;

void UpgradeManager::onCreated() {
  instance = this;
  upgradeConfigsByName.clear();
  upgradeCategoryNames.clear();
  if (!upgradeConfig) throw MissingObjectError(describe() + ": field 'upgradeConfig' holds no catalogue.");
  // The reference matters: the map keeps the address of each element, so adding to or removing
  // from upgradeConfigData afterwards could leave those pointers dangling.
  for (UpgradeData& category : upgradeConfig->upgradeConfigData) {
    // Without a saved level a category starts at 1, the ladder's second record, whatever level the
    // asset holds.
    category.currentLevel = Settings::getInt(upgradeDataPrefsPrefix + category.name, 1);
    if (!upgradeConfigsByName.emplace(category.name, &category).second)
      throw ContentError(describe() + ": field 'upgradeConfig' names the category '" + category.name + "' twice.");
    // Names are added in catalogue order, so index i here and position i in categoryAt mean the
    // same category.
    upgradeCategoryNames.push_back(category.name);
  }
}

UpgradeData& UpgradeManager::categoryAt(int position) const {
  if (!upgradeConfig) throw MissingObjectError(describe() + ": field 'upgradeConfig' holds no catalogue.");
  return checkedAt(upgradeConfig->upgradeConfigData, position, *this, "upgradeConfigData");
}

float UpgradeManager::returnTheCurrentStrengthLevel() const {
  const float v = categoryAt(0).currentValue();
  const float power = PowerBar::instance->returnPower();
  // A value of 1.5 at power 0.5 gives 75; at power 0.2 it gives 30, which the clamp below raises
  // to 50.
  const float h = (v * 100.0f) * power;
  return Mathf::clamp(h, 50.0f, 1e12f);
}

float UpgradeManager::returnTheStrengthPlayerPref() const { return static_cast<float>(categoryAt(0).currentLevel); }

float UpgradeManager::returnTheFlightSuitValue() const {
  auto it = upgradeConfigsByName.find(flightSuitName);
  return it == upgradeConfigsByName.end() ? 1.0f : it->second->currentValue();
}

bool UpgradeManager::tellIfButtonIsInteractableOrNot() const {
  const UpgradeData& c = categoryAt(currentItemIndex);
  // The top test comes first, so the last record's price is not consulted. Coins equal to the
  // price are enough.
  return !c.isAtTop() && c.currentPrice() <= EconomyManager::instance->totalCoins;
}

bool UpgradeManager::Upgrade(int index) {
  UpgradeData& c = GetUpgradeData(index);
  // Past the last record a level would take coins and change nothing.
  if (c.isAtTop()) return false;
  // Price and coins compared and charged as floats: prices above 2^24 go to the nearest float.
  const float p = static_cast<float>(c.currentPrice());
  EconomyManager& wallet = *EconomyManager::instance;
  if (p > static_cast<float>(wallet.totalCoins)) return false;
  const int before = wallet.totalCoins;
  // The price had to be read before this step, because currentPrice() now answers for the next
  // rung.
  c.currentLevel = CoinMath::addSaturated(c.currentLevel, 1);
  Settings::setInt(upgradeDataPrefsPrefix + c.name, c.currentLevel);
  wallet.AddCoins(CoinMath::truncateSaturated(-p));
  if (Telemetry* t = Telemetry::find())
    t->record("purchase", {{"category", c.name}, {"level", int64_t{c.currentLevel}}, {"price", int64_t{before - wallet.totalCoins}},
                           {"coins_before", int64_t{before}}, {"coins_after", int64_t{wallet.totalCoins}}});
  // Raised last, so handlers find the new level stored and the coins already charged.
  if (!OnUpgraded.empty()) OnUpgraded.raise(index);
  return true;
}

UpgradeData& UpgradeManager::GetUpgradeData(int i) const {
  return GetUpgradeData(checkedAt(upgradeCategoryNames, i, *this, "upgradeCategoryNames"));
}

UpgradeData& UpgradeManager::GetUpgradeData(const std::string& n) const {
  auto it = upgradeConfigsByName.find(n);
  if (it == upgradeConfigsByName.end())
    throw MissingKeyError(describe() + ": 'upgradeConfigsByName' has no category named '" + n + "'.");
  return *it->second;
}

void UpgradeManager::registerType(TypeRegistry& r) {
  r.component<UpgradeManager>()
      .field("upgradeConfig", &UpgradeManager::upgradeConfig)
      .hint("The upgrade catalogue.")
      .field("currentItemIndex", &UpgradeManager::currentItemIndex)
      .hint("The category selected in the shop; the shop writes it.")
      .method("updateCurrentIndex", &UpgradeManager::updateCurrentIndex);
}

}  // namespace skytoss
