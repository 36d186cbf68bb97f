// MovesUiManager: a moves counter that declares the level lost when the moves run out.
#pragma once
#include "platform/core/Component.h"

namespace sky {

class Text;
class TypeRegistry;

/// Moves counter (scene singleton).
class MovesUiManager : public Component {
  SKY_COMPONENT(MovesUiManager)

 public:
  static inline Ref<MovesUiManager> instance;

  int availableMoves = 0;
  /// Not written by any operation.
  Ref<Text> movesText;

  /// Replaces the count (it does not add) and stops the danger overlay.
  void increaseTheMovesCount(int amount);
  /// Counts down; at 0 (or below) begins gameOverWithDelay.
  void decreaseTheMoves();
  int returnTheAvailableMoves() const { return availableMoves; }
  /// Waits 2 s, then declares the loss if no moves were granted meanwhile.
  Sequence gameOverWithDelay();

  void onCreated() override { instance = this; }

  static void registerType(TypeRegistry& r);
};

}  // namespace sky
