/*
 * Makes the progression types known to the shared registry by passing it to each type's own
 * registerType, where the type lists its fields and callable methods by name. A new progression
 * type needs a call here as well as its own registerType.
 */
#include "progression/ProgressionTypes.h"

#include "platform/content/TypeRegistry.h"
#include "progression/CoinMovingUi.h"
#include "progression/DiamondRewardSystem.h"
#include "progression/DistanceManager.h"
#include "progression/DistanceManagerUI.h"
#include "progression/EconomyManager.h"
#include "progression/LevelLoader.h"
#include "progression/LevelProgressManager.h"
#include "progression/LevelingSystem.h"
#include "progression/MoneyEarnSystem.h"
#include "progression/OfflineEarningsManager.h"
#include "progression/UpgradeConfigScriptableObject.h"
#include "progression/UpgradeManager.h"

namespace skytoss {

using namespace sky;

void registerProgressionTypes() {
  TypeRegistry& r = types();
  // The upgrade types go from the inside out: a rung, the category that holds rungs, the catalogue
  // that holds categories, then the manager that uses the catalogue.
  UpgradeLevelData::registerType(r);
  UpgradeData::registerType(r);
  UpgradeConfigScriptableObject::registerType(r);
  UpgradeManager::registerType(r);
  EconomyManager::registerType(r);
  OfflineEarningsManager::registerType(r);
  LevelingSystem::registerType(r);
  LevelLoader::registerType(r);
  LevelProgressManager::registerType(r);
  MoneyEarnSystem::registerType(r);
  DiamondRewardSystem::registerType(r);
  CoinMovingUi::registerType(r);
  DistanceManager::registerType(r);
  DistanceManagerUI::registerType(r);
}

}  // namespace skytoss
