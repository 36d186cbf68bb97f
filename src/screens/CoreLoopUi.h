// CoreLoopUi: the win and lose panels and the restart that closes the game loop.
#pragma once
#include "platform/core/Component.h"

namespace sky {

class TypeRegistry;

/// Outcome screens (scene singleton).
class CoreLoopUi : public Component {
  SKY_COMPONENT(CoreLoopUi)

 public:
  static inline Ref<CoreLoopUi> instance;

  /// Not used by any operation.
  Ref<SceneObject> startingPanel;
  /// The persistent common object (the one carrying the loader), destroyed before scene 0 reloads.
  Ref<SceneObject> commonLevel;
  Ref<SceneObject> WinPanel;
  Ref<SceneObject> deathPanel;
  Ref<SceneObject> hudCanvas;
  bool hasWon = false;
  bool hasLost = false;

  /// Declares the win once and begins winSequence.
  void onWinningGame();
  /// Declares the loss once and begins looseSequence.
  void onLoosingGame();
  bool checkIfWon() const { return hasWon; }
  bool checkIfLost() const { return hasLost; }
  /// Ends the level play; on the win path pays out the diamond reward first.
  void restartTheLevel(bool isWinButton);

  Sequence winSequence();
  Sequence looseSequence();
  /// Waits `delay`, destroys commonLevel and loads scene 0.
  Sequence restartSequence(float delay);

  void onCreated() override;

  static void registerType(TypeRegistry& r);
};

}  // namespace sky
