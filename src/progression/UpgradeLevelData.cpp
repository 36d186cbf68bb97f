/*
 * Registers one ladder rung as a record, binding its value and price to the names used in content.
 */
#include "progression/UpgradeLevelData.h"

#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void UpgradeLevelData::registerType(TypeRegistry& r) {
  r.record<UpgradeLevelData>("UpgradeLevelData").field("value", &UpgradeLevelData::value).field("price", &UpgradeLevelData::price);
}

}  // namespace skytoss
