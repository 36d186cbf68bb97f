/*
 * Finds the ladder record for the level reached, which also supplies the category's current value
 * and price, and registers the category's content fields.
 */
#include "progression/UpgradeData.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Errors.h"

namespace skytoss {

using namespace sky;

const UpgradeLevelData& UpgradeData::currentLevelObj() const {
  if (levels.empty()) throw ContentError("UpgradeData '" + name + "': field 'levels' is empty.");
  const int last = static_cast<int>(levels.size()) - 1;
  // With three records, level 5 reads index 2 and level -1 reads index 0, so a saved level beyond
  // the ladder still gives a value.
  return levels[static_cast<size_t>(std::clamp(currentLevel, 0, last))];
}

void UpgradeData::registerType(TypeRegistry& r) {
  r.record<UpgradeData>("UpgradeData")
      .field("name", &UpgradeData::name)
      .field("description", &UpgradeData::description)
      .field("currentLevel", &UpgradeData::currentLevel)
      .field("levels", &UpgradeData::levels);
}

}  // namespace skytoss
