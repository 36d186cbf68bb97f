/*
 * Keeps the player's level record in the settings store: seeds it on the first run, shows it, and
 * advances it when a level is done. Seeding happens at creation, so the texts filled at the first
 * frame find their values. No level number is cached here; every step reads the store afresh.
 */
#include "progression/LevelingSystem.h"

#include "platform/content/TypeRegistry.h"
#include "platform/input/Input.h"
#include "platform/math/NumberText.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "progression/CoinMath.h"
#include "progression/LevelLoader.h"
#include "progression/PersistedKeys.h"

namespace skytoss {

using namespace sky;

namespace keys = PersistedKeys;

void LevelingSystem::onCreated() {
  if (Settings::getInt(keys::start, 0) == 0) {
    // A missing flag reads as 0, so the seeding runs once per store and later starts keep the
    // player's progress.
    Settings::setInt(keys::start, 1);
    OneTimeInitializier();
  }
  instance = this;
}

// Also callable by name through the registry; a later call puts the player back to level 1 but
// leaves coins, gems and upgrade levels alone.
void LevelingSystem::OneTimeInitializier() {
  Settings::setInt(keys::currentLevel, 1);
  Settings::setInt(keys::nextLevel, 2);
  Settings::setInt(keys::diamonds, 0);
  Settings::setInt(keys::color, 0);
  Settings::setInt(keys::sound, 1);
  Settings::setInt(keys::vibration, 1);
  Settings::setInt(keys::best, 0);
  Settings::setInt(keys::sceneIndex, 1);
}

void LevelingSystem::onFirstFrame() {
  CurrentLevelText->text = toText(Settings::getInt(keys::currentLevel));
  nextLevelText->text = toText(Settings::getInt(keys::nextLevel));
}

void LevelingSystem::onFrame() {
  // A test control of the desktop host: skip the current level.
  if (Input::keyPressed(Key::N)) {
    // Advances the record before the load, so code that reads it afterwards already gets the next
    // level.
    UpdatePlayerPRefs();
    scenes().loadScene(0);
  }
}

void LevelingSystem::UpdatePlayerPRefs() {
  Settings::setInt(keys::currentLevel, CoinMath::addSaturated(Settings::getInt(keys::currentLevel), 1));
  Settings::setInt(keys::nextLevel, CoinMath::addSaturated(Settings::getInt(keys::nextLevel), 1));
  const int scene = CoinMath::addSaturated(Settings::getInt(keys::sceneIndex), 1);
  Settings::setInt(keys::sceneIndex, scene);
  // Only the scene index wraps; the level numbers keep growing. With totalLevels 5, scene 4 steps
  // to 5 and is put back to 1. The bound is read from the loader, so a LevelLoader must exist by
  // now.
  if (scene >= LevelLoader::instance->totalLevels) Settings::setInt(keys::sceneIndex, 1);
}

void LevelingSystem::registerType(TypeRegistry& r) {
  r.component<LevelingSystem>()
      .field("CurrentLevelText", &LevelingSystem::CurrentLevelText)
      .required()
      .hint("The text that shows the level being played.")
      .field("nextLevelText", &LevelingSystem::nextLevelText)
      .required()
      .hint("The text that shows the level after it.")
      .field("totalLevel", &LevelingSystem::totalLevel)
      .hint("Not read: the levels wrap with the loader's Total Levels.")
      .method("UpdatePlayerPRefs", &LevelingSystem::UpdatePlayerPRefs)
      .method("OneTimeInitializier", &LevelingSystem::OneTimeInitializier);
}

}  // namespace skytoss
