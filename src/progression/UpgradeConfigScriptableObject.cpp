/*
 * Makes the upgrade catalogue known to the type registry as an asset whose single field is the
 * ordered list of categories.
 */
#include "progression/UpgradeConfigScriptableObject.h"

#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void UpgradeConfigScriptableObject::registerType(TypeRegistry& r) {
  r.asset<UpgradeConfigScriptableObject>("UpgradeConfigScriptableObject")
      .field("upgradeConfigData", &UpgradeConfigScriptableObject::upgradeConfigData)
      .hint("The upgrade categories in catalogue order, which is also the shop's icon order.");
}

}  // namespace skytoss
