// UpgradeConfigScriptableObject: the upgrade catalogue, an asset shared by every scene that names it.
#pragma once
#include <vector>

#include "progression/UpgradeData.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The categories in catalogue (and shop icon) order; the first is strength.
struct UpgradeConfigScriptableObject {
  std::vector<UpgradeData> upgradeConfigData;
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
