/*
 * Hides the tutorial panel when PowerBar accepts its tap.
 */
#include "level_play/StartTheGame.h"

#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void StartTheGame::hideTutorial() {
  // The latch means the panel is switched off once, so a later call cannot hide it if it has been
  // shown again.
  if (firstClick) return;
  firstClick = true;
  startingPanel->setActive(false);
}

void StartTheGame::registerType(TypeRegistry& r) {
  r.component<StartTheGame>()
      .field("startingPanel", &StartTheGame::startingPanel)
      .hint("The tutorial panel shown until the first accepted tap.")
      .method("hideTutorial", &StartTheGame::hideTutorial);
}

}  // namespace skytoss
