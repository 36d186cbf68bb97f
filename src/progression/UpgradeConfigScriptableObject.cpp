#include "progression/UpgradeConfigScriptableObject.h"

#include "platform/content/TypeRegistry.h"

namespace sky {

void UpgradeConfigScriptableObject::registerType(TypeRegistry& r) {
  r.asset<UpgradeConfigScriptableObject>("UpgradeConfigScriptableObject")
      .field("upgradeConfigData", &UpgradeConfigScriptableObject::upgradeConfigData);
}

}  // namespace sky
