/*
 * Sets up the distance display on the first frame and, on request, throws the player body with a
 * velocity change scaled by the strength upgrade.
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
  // The prompt's own active flag serves as the "not thrown yet" state, so a second call does
  // nothing until the prompt is activated again.
  if (!pressSpaceTxt->activeSelf()) return;
  pressSpaceTxt->setActive(false);
  pressEscTxt->setActive(true);
  const float strength = UpgradeManager::instance->GetUpgradeData("Strength").currentValue();
  // The upgrade scales all three axes alike: a throwForce of (0, 10, 5) at strength 1.5 gives (0,
  // 15, 7.5).
  player->addVelocityChange(throwForce * strength);
}

void GameControllerExample::registerType(TypeRegistry& r) {
  r.component<GameControllerExample>()
      .field("player", &GameControllerExample::player)
      .hint("The rigid body that is thrown.")
      .field("pressSpaceTxt", &GameControllerExample::pressSpaceTxt)
      .hint("The prompt shown before the throw.")
      .field("pressEscTxt", &GameControllerExample::pressEscTxt)
      .hint("The prompt shown after the throw.")
      .field("throwForce", &GameControllerExample::throwForce)
      .hint("The velocity change of a throw at strength 1; the strength upgrade scales it.")
      .method("ThrowPlayer", &GameControllerExample::ThrowPlayer);
}

}  // namespace skytoss
