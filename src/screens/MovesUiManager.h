// MovesUiManager: a moves counter that declares the level lost when the moves run out.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class Text;
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Moves counter (scene singleton).
class MovesUiManager : public sky::Component {
  SKY_COMPONENT(MovesUiManager)

 public:
  static inline sky::Ref<MovesUiManager> instance;

  int availableMoves = 0;
  /// Not written by any operation.
  sky::Ref<sky::Text> movesText;

  /// Replaces the count (it does not add) and stops the danger overlay.
  void increaseTheMovesCount(int amount);
  /// Counts down; at 0 (or below) begins gameOverWithDelay.
  void decreaseTheMoves();
  int returnTheAvailableMoves() const { return availableMoves; }
  /// Waits 2 s, then declares the loss if no moves were granted meanwhile.
  sky::Sequence gameOverWithDelay();

  void onCreated() override { instance = this; }

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
