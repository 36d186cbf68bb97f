/*
 * Adds the screen components to the shared type registry by calling each one's own registerType. A
 * new component needs its include and a call here. JsonUtilityArrays is not in the list because it
 * registers its wrapper records on first use.
 */
#include "screens/ScreensTypes.h"

#include "platform/content/TypeRegistry.h"
#include "screens/ColorPicker.h"
#include "screens/CoreLoopUi.h"
#include "screens/CustomizableCharacter.h"
#include "screens/MatchWidth.h"
#include "screens/MovesUiManager.h"
#include "screens/PlayFromAnyScene.h"
#include "screens/SaveNotice.h"
#include "screens/TelemetrySwitch.h"
#include "screens/UIController.h"

namespace skytoss {

using namespace sky;

void registerScreensTypes() {
  TypeRegistry& r = types();
  UIController::registerType(r);
  CoreLoopUi::registerType(r);
  PlayFromAnyScene::registerType(r);
  MovesUiManager::registerType(r);
  MatchWidth::registerType(r);
  ColorPicker::registerType(r);
  CustomizableCharacter::registerType(r);
  SaveNotice::registerType(r);
  TelemetrySwitch::registerType(r);
}

}  // namespace skytoss
