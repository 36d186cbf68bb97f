/*
 * Gives an upgrade category its current record and describes its fields to the type registry. The
 * value and price accessors in the header both go through currentLevelObj, so its clamping decides
 * what they return.
 */
#include "progression/UpgradeData.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Errors.h"

namespace skytoss {

using namespace sky;

const UpgradeLevelData& UpgradeData::currentLevelObj() const {
  if (levels.empty()) throw ContentError("UpgradeData '" + name + "': field 'levels' is empty.");
  // With four records, a level of 7 reads record 3 and a level of -2 reads record 0, so a saved
  // level that no longer fits the ladder still gives a record.
  const int last = static_cast<int>(levels.size()) - 1;
  return levels[static_cast<size_t>(std::clamp(currentLevel, 0, last))];
}

void UpgradeData::registerType(TypeRegistry& r) {
  r.record<UpgradeData>("UpgradeData")
      .field("name", &UpgradeData::name)
      .hint("The category's key for lookups and its saved level; also its title in the shop.")
      .field("description", &UpgradeData::description)
      .hint("Text shown for the category in the shop.")
      .field("currentLevel", &UpgradeData::currentLevel)
      .hint("The level reached; replaced by the saved level at start, so a value here has no effect.")
      .field("levels", &UpgradeData::levels)
      .hint("The category's ladder of levels, cheapest first.");
}

}  // namespace skytoss
