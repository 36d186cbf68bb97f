// UpgradeLevelData: one rung of an upgrade category's ladder.
#pragma once

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The effect of a level and the price of buying the next one while this is current.
struct UpgradeLevelData {
  float value = 0;
  int price = 0;
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
