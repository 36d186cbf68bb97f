// CoreLoopUi: the win and lose panels and the restart that closes the game loop.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Outcome screens (scene singleton).
class CoreLoopUi : public sky::Component {
  SKY_COMPONENT(CoreLoopUi)

 public:
  static inline sky::Ref<CoreLoopUi> instance;

  /// Not used by any operation.
  sky::Ref<sky::SceneObject> startingPanel;
  /// The persistent common object (the one carrying the loader), destroyed before scene 0 reloads.
  sky::Ref<sky::SceneObject> commonLevel;
  sky::Ref<sky::SceneObject> WinPanel;
  sky::Ref<sky::SceneObject> deathPanel;
  sky::Ref<sky::SceneObject> hudCanvas;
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

  sky::Sequence winSequence();
  sky::Sequence looseSequence();
  /// Waits `delay`, destroys commonLevel and loads scene 0.
  sky::Sequence restartSequence(float delay);

  void onCreated() override;

  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
