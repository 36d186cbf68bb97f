#include "progression/LevelLoader.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/math/NumberText.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Analytics.h"
#include "platform/store/SettingsStore.h"
#include "progression/PersistedKeys.h"

namespace skytoss {

using namespace sky;

void LevelLoader::onCreated() {
  setTargetFrameRate(60);
  if (LevelLoader* other = instance.tryGet(); other && other != this) {
    destroyNow(object());
    return;
  }
  instance = this;
  keepAcrossSceneLoads(object());
  startSequence(LoadLevel());
}

Sequence LevelLoader::LoadLevel() {
  co_await wait(0.1f);
  const int index = isDebug ? levelIndex : Settings::getInt(PersistedKeys::sceneIndex, 0);
  std::shared_ptr<const SceneLoadProgress> load = scenes().loadSceneAsync(index);
  while (!load->done()) co_await nextFrame();
  if (load->failed()) {
    // The loading screen stays up: there is no level to show.
    Log::error(describe() + ": loading scene " + toText(index) + " failed: " + load->error());
    co_return;
  }
  loadingScreen->setActive(false);
  Analytics::current().levelStarted("Level" + toText(Settings::getInt(PersistedKeys::currentLevel)));
}

void LevelLoader::registerType(TypeRegistry& r) {
  r.component<LevelLoader>()
      .field("loadingScreen", &LevelLoader::loadingScreen)
      .field("levelIndex", &LevelLoader::levelIndex)
      .field("totalLevels", &LevelLoader::totalLevels)
      .field("isDebug", &LevelLoader::isDebug);
}

}  // namespace skytoss
