/*
 * Sets up the distance display on the first frame and throws the player when asked, using
 * pressSpaceTxt's active state as the record that a throw is still available.
 */
#include "level_play/GameControllerExample.h"

#include "platform/content/TypeRegistry.h"
#include "platform/physics/RigidBody.h"
#include "progression/DistanceManager.h"
#include "progression/UpgradeManager.h"

namespace skytoss {

using namespace sky;

void GameControllerExample::onFirstFrame() { DistanceManager::instance->InitUI(500, 450); }

void GameControllerExample::ThrowPlayer() {
  if (!pressSpaceTxt->activeSelf()) return;
  // Hiding the prompt makes further calls return early until something shows it again.
  pressSpaceTxt->setActive(false);
  pressEscTxt->setActive(true);
  // The upgrade is read at the throw itself. A value of 1.5 turns a throwForce of (0, 10, 20) into
  // (0, 15, 30).
  const float strength = UpgradeManager::instance->GetUpgradeData("Strength").currentValue();
  player->addVelocityChange(throwForce * strength);
}

void GameControllerExample::registerType(TypeRegistry& r) {
  r.component<GameControllerExample>()
      .field("player", &GameControllerExample::player)
      .field("pressSpaceTxt", &GameControllerExample::pressSpaceTxt)
      .field("pressEscTxt", &GameControllerExample::pressEscTxt)
      .field("throwForce", &GameControllerExample::throwForce)
      .method("ThrowPlayer", &GameControllerExample::ThrowPlayer);
}

}  // namespace skytoss
