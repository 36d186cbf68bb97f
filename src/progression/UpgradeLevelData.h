// UpgradeLevelData: one rung of an upgrade category's ladder.
#pragma once

namespace sky {

class TypeRegistry;

/// The effect of a level and the price of buying the next one while this is current.
struct UpgradeLevelData {
  float value = 0;
  int price = 0;
  static void registerType(TypeRegistry& r);
};

}  // namespace sky
