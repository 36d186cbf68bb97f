/*
 * Takes a missing or dead CoreLoopUi as the sign that the loader scene was skipped, and goes
 * there.
 */
#include "screens/PlayFromAnyScene.h"

#include "platform/content/TypeRegistry.h"
#include "platform/scene/SceneManager.h"
#include "screens/CoreLoopUi.h"

namespace skytoss {

using namespace sky;

void PlayFromAnyScene::onEnabled() {
  if (!CoreLoopUi::instance) scenes().loadScene(0);
}

void PlayFromAnyScene::registerType(TypeRegistry& r) { r.component<PlayFromAnyScene>(); }

}  // namespace skytoss
