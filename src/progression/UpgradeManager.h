// UpgradeManager: saved upgrade levels, lookups, affordability, purchases and the maximum height.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "progression/HandlerList.h"
#include "progression/PersistedKeys.h"
#include "progression/UpgradeConfigScriptableObject.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The upgrade shop's logic (scene singleton). The map holds the catalogue's own categories.
class UpgradeManager : public sky::Component {
  SKY_COMPONENT(UpgradeManager)

 public:
  static inline sky::Ref<UpgradeManager> instance;
  /// The category whose value scales the flyer's steering.
  static constexpr const char* flightSuitName = "Flight Suit";

  std::shared_ptr<UpgradeConfigScriptableObject> upgradeConfig;
  std::map<std::string, UpgradeData*> upgradeConfigsByName;
  /// Raised with the category index after each successful purchase.
  HandlerList<int> OnUpgraded;
  std::vector<std::string> upgradeCategoryNames;
  int currentItemIndex = 0;
  std::string upgradeDataPrefsPrefix = PersistedKeys::upgradeLevelPrefix;

  /// The flyer's maximum height: strength value x 100 x power, in single precision, within 50 .. 1e12.
  float returnTheCurrentStrengthLevel() const;
  /// The strength category's level as a float.
  float returnTheStrengthPlayerPref() const;
  /// The flyer's steering factor: the "Flight Suit" category's value, 1 in a catalogue without one.
  float returnTheFlightSuitValue() const;
  /// Whether the category at currentItemIndex has a level left to buy and costs no more than the coins.
  bool tellIfButtonIsInteractableOrNot() const;
  /// Buys the next level of category `index`; false, with nothing changed, when the coins fall short or
  /// the category is at the top of its ladder.
  bool Upgrade(int index);
  /// The category at index i; IndexOutOfRangeError when there is none.
  UpgradeData& GetUpgradeData(int i) const;
  /// The category named n; MissingKeyError when there is none.
  UpgradeData& GetUpgradeData(const std::string& n) const;
  void updateCurrentIndex(int _index) { currentItemIndex = _index; }

  void onCreated() override;

  static void registerType(sky::TypeRegistry& r);

 private:
  UpgradeData& categoryAt(int position) const;
};

}  // namespace skytoss
