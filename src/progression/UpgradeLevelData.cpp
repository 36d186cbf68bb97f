/*
 * Describes one rung of a ladder to the type registry: the effect a level has, and the price of
 * leaving it for the next one.
 */
#include "progression/UpgradeLevelData.h"

#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void UpgradeLevelData::registerType(TypeRegistry& r) {
  r.record<UpgradeLevelData>("UpgradeLevelData")
      .field("value", &UpgradeLevelData::value)
      .hint("The level's effect; strength: height factor, offline earnings: coin multiplier.")
      .field("price", &UpgradeLevelData::price)
      .hint("Coins needed to buy the next level while this one is the current level.");
}

}  // namespace skytoss
