/*
 * Registers the catalogue as an asset type with its category list, whose element type UpgradeData
 * is registered separately as a record.
 */
#include "progression/UpgradeConfigScriptableObject.h"

#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void UpgradeConfigScriptableObject::registerType(TypeRegistry& r) {
  r.asset<UpgradeConfigScriptableObject>("UpgradeConfigScriptableObject")
      .field("upgradeConfigData", &UpgradeConfigScriptableObject::upgradeConfigData);
}

}  // namespace skytoss
