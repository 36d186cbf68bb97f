/*
 * Loads the best distance when created and writes each new one to memory and store together, so
 * the two agree.
 */
#include "progression/DistanceManager.h"

#include "platform/content/TypeRegistry.h"
#include "platform/store/SettingsStore.h"

namespace skytoss {

using namespace sky;

void DistanceManager::onCreated() {
  instance = this;
  bestDistance = Settings::getFloat(bestDistancePrefsKey, 0.0f);
}

void DistanceManager::InitUI(int, int) {}

// Overwrites without comparing, so a shorter distance replaces a longer one.
void DistanceManager::SetBestDistance(float distance) {
  bestDistance = distance;
  Settings::setFloat(bestDistancePrefsKey, bestDistance);
}

void DistanceManager::registerType(TypeRegistry& r) {
  r.component<DistanceManager>().method("SetBestDistance", &DistanceManager::SetBestDistance);
}

}  // namespace skytoss
