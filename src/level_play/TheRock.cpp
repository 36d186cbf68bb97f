/*
 * Ends the flight as a failure when the flyer touches the rock, and clears away rocks the flyer
 * has left behind. hasExploded lets one contact through, even if several of the flyer's colliders
 * touch.
 */
#include "level_play/TheRock.h"

#include "level_play/HapticManager.h"
#include "level_play/InLevelMiniTasks.h"
#include "level_play/SlimCharacter.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"

namespace skytoss {

using namespace sky;

void TheRock::onPhysicsStep() {
  // A rock at height 100 goes once the flyer is at 150 or higher.
  if (SlimCharacter::instance->transform().position().y >= transform().position().y + 50.0f) destroyNow(object());
}

void TheRock::onTriggerEnter(const Contact& other) {
  SlimCharacter* flyer = other.object ? other.object->componentInAncestors<SlimCharacter>() : nullptr;
  if (!flyer || hasExploded) return;
  hasExploded = true;
  // Detached first, so the effect outlives the rock.
  fx->transform().setParent(nullptr, true);
  fx->setActive(true);
  flyer->onGameEnd(false);
  InLevelMiniTasks::instance->shakeTheCam();
  HapticManager::instance->playTheSoftHaptics();
  // Comes last because it destroys the object this component belongs to.
  destroyNow(object());
}

void TheRock::registerType(TypeRegistry& r) {
  r.component<TheRock>()
      .field("fx", &TheRock::fx)
      .hint("Hit effect, an inactive child of the rock shown when it is hit.");
}

}  // namespace skytoss
