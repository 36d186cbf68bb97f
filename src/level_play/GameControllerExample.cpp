#include "level_play/GameControllerExample.h"

#include "platform/physics/RigidBody.h"
#include "progression/DistanceManager.h"
#include "progression/UpgradeManager.h"

namespace sky {

void GameControllerExample::onFirstFrame() { DistanceManager::instance->InitUI(500, 450); }

void GameControllerExample::ThrowPlayer() {
  if (!pressSpaceTxt->activeSelf()) return;
  pressSpaceTxt->setActive(false);
  pressEscTxt->setActive(true);
  const float strength = UpgradeManager::instance->GetUpgradeData("Strength").currentValue();
  player->addVelocityChange(throwForce * strength);
}

}  // namespace sky
