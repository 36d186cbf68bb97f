/*
 * Chooses the level scene to play, loads it in the background and falls back to other level scenes
 * when that fails. Creation sets the singleton up and starts LoadLevel, a sequence that spans many
 * frames. The scene index comes from the save, or from levelIndex in debug mode, and any
 * correction goes back to the save only outside debug mode.
 */
#include "progression/LevelLoader.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/math/NumberText.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Analytics.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Text.h"
#include "progression/PersistedKeys.h"

namespace skytoss {

using namespace sky;

void LevelLoader::onCreated() {
  setTargetFrameRate(60);
  if (LevelLoader* other = instance.tryGet(); other && other != this) {
    // A duplicate must neither replace instance nor start a second load, and its object is gone
    // after this call, so it returns at once.
    destroyNow(object());
    return;
  }
  instance = this;
  // LoadLevel still has to hide the loading screen after the level scene is in, so this object
  // must outlive the scene change.
  keepAcrossSceneLoads(object());
  startSequence(LoadLevel());
}

Sequence LevelLoader::LoadLevel() {
  co_await wait(0.1f);
  int index = isDebug ? levelIndex : Settings::getInt(PersistedKeys::sceneIndex, 0);
  // Level scenes are 1 .. totalLevels - 1 (the list may go on with scenes outside the rotation);
  // anything else would load the loader itself, a showcase, or nothing at all.
  const int listed = scenes().sceneCount();
  // With 8 scenes listed, a totalLevels of 5 gives 5, while 0, 1 or 9 falls back to 8.
  const int count = totalLevels >= 2 && totalLevels <= listed ? totalLevels : listed;
  if (count >= 2 && (index < 1 || index >= count)) {
    // With count 5 the level scenes are 1..4: index 0 or -3 becomes 1, and 7 becomes 4.
    const int fixed = index < 1 ? 1 : count - 1;
    Log::warning(describe() + ": scene index " + toText(index) + " is outside the level scenes 1.." +
                 toText(count - 1) + "; loading " + toText(fixed) + " instead.");
    index = fixed;
    if (!isDebug) Settings::setInt(PersistedKeys::sceneIndex, index);
  }
  // Each level scene is tried at most once, from the chosen one on, until one loads.
  const int tries = count >= 2 ? count - 1 : 1;
  for (int attempt = 0; attempt < tries; ++attempt) {
    // Walks the level scenes in a ring without touching scene 0: with count 5 and index 3 the
    // order is 3, 4, 1, 2.
    const int tried = count >= 2 ? 1 + (index - 1 + attempt) % (count - 1) : index;
    std::shared_ptr<const SceneLoadProgress> load = scenes().loadSceneAsync(tried);
    while (!load->done()) co_await nextFrame();
    if (!load->failed()) {
      if (tried != index) {
        Log::warning(describe() + ": playing scene " + toText(tried) + " instead of scene " + toText(index) + ".");
        // The save follows the scene really played, so the next advance steps on from there.
        if (!isDebug) Settings::setInt(PersistedKeys::sceneIndex, tried);
      }
      loadingScreen->setActive(false);
      // Reports the level counter, not the scene index, because scenes repeat: with 4 level
      // scenes, level 5 is played in scene 1.
      Analytics::current().levelStarted("Level" + toText(Settings::getInt(PersistedKeys::currentLevel)));
      co_return;
    }
    // The scene manager has logged the error itself.
    Log::warning(describe() + ": scene " + toText(tried) + " could not be loaded; trying the next level scene.");
    if (Text* line = loadingText.tryGet()) line->text = "Level scene " + toText(tried) + " could not be loaded. Trying another...";
  }
  // Reached only when no try succeeded; the loading screen stays up to carry this message.
  if (Text* line = loadingText.tryGet()) line->text = "No level could be loaded. Reinstalling the game should mend it.";
}

void LevelLoader::registerType(TypeRegistry& r) {
  r.component<LevelLoader>()
      .field("loadingScreen", &LevelLoader::loadingScreen)
      .required()
      .hint("The screen shown while a level loads; hidden once it has.")
      .field("loadingText", &LevelLoader::loadingText)
      .hint("Optional: the loading screen's line, which says so when a level cannot be loaded.")
      .group("Levels")
      .field("levelIndex", &LevelLoader::levelIndex)
      .hint("The level scene loaded when Is Debug is on, instead of the one the save names.")
      .field("totalLevels", &LevelLoader::totalLevels)
      .hint("The length of the scene list, loader included: levels wrap around before this index.")
      .field("isDebug", &LevelLoader::isDebug)
      .hint("Load Level Index every time instead of the player's current level.");
}

}  // namespace skytoss
