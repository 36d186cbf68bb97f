#include "screens/ScreensTypes.h"

#include "platform/content/TypeRegistry.h"
#include "screens/CoreLoopUi.h"
#include "screens/MovesUiManager.h"
#include "screens/PlayFromAnyScene.h"
#include "screens/UIController.h"

namespace sky {

void registerScreensTypes() {
  TypeRegistry& r = types();
  UIController::registerType(r);
  CoreLoopUi::registerType(r);
  PlayFromAnyScene::registerType(r);
  MovesUiManager::registerType(r);
}

}  // namespace sky
