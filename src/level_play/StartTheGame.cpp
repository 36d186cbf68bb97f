#include "level_play/StartTheGame.h"

namespace sky {

void StartTheGame::onDestroyed() {
  if (instance == this) instance.reset();
}

void StartTheGame::hideTutorial() {
  if (firstClick) return;
  firstClick = true;
  startingPanel->setActive(false);
}

}  // namespace sky
