// UpgradeData: one upgrade category of the catalogue, with its ladder and the level reached.
#pragma once
#include <string>
#include <vector>

#include "progression/UpgradeLevelData.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// A category. Levels count from 1 and index the ladder directly (level 1 is the second record).
struct UpgradeData {
  std::string name;
  std::string description;
  int currentLevel = 0;
  std::vector<UpgradeLevelData> levels;
  static void registerType(sky::TypeRegistry& r);

  /// The record at `currentLevel`, clamped to the ladder; ContentError naming the category when empty.
  const UpgradeLevelData& currentLevelObj() const;
  float currentValue() const { return currentLevelObj().value; }
  int currentPrice() const { return currentLevelObj().price; }
  /// The highest level that buys something: the ladder's last position (0 for an empty ladder).
  int topLevel() const { return levels.empty() ? 0 : static_cast<int>(levels.size()) - 1; }
  /// Whether the level reached is the ladder's last record or beyond it: nothing is left to buy.
  bool isAtTop() const { return currentLevel >= topLevel(); }
};

}  // namespace skytoss
