/*
 * Counts the moves left and, once they run out, declares the loss through CoreLoopUi after a delay
 * that a new grant can still cancel.
 */
#include "screens/MovesUiManager.h"

#include "level_play/DangerEffect.h"
#include "platform/content/TypeRegistry.h"
#include "platform/ui/Text.h"
#include "screens/CoreLoopUi.h"

namespace skytoss {

using namespace sky;

void MovesUiManager::increaseTheMovesCount(int amount) {
  availableMoves = amount;
  DangerEffect::instance->stopTheEffect();
}

void MovesUiManager::decreaseTheMoves() {
  if (availableMoves >= 1) {
    --availableMoves;
    // From 2 the count drops to 1 and ends here; from 1 it reaches 0 and goes on. A call at 0
    // starts another wait, but onLoosingGame ignores repeated losses.
    if (availableMoves > 0) return;
  }
  startSequence(gameOverWithDelay());
}

Sequence MovesUiManager::gameOverWithDelay() {
  co_await wait(2.0f);
  if (availableMoves <= 0) CoreLoopUi::instance->onLoosingGame();
}

void MovesUiManager::registerType(TypeRegistry& r) {
  r.component<MovesUiManager>()
      .field("movesText", &MovesUiManager::movesText)
      .hint("Text for the moves count; nothing writes it.")
      .method("increaseTheMovesCount", &MovesUiManager::increaseTheMovesCount)
      .method("decreaseTheMoves", &MovesUiManager::decreaseTheMoves);
}

}  // namespace skytoss
