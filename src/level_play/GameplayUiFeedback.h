// GameplayUiFeedback: pops a feedback text over the screen that shrinks away and is removed.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {

/// Feedback text pops (scene singleton). Both templates are kept inactive under their layout parent.
class GameplayUiFeedback : public Component {
  SKY_COMPONENT(GameplayUiFeedback)

 public:
  static inline Ref<GameplayUiFeedback> instance;

  Ref<SceneObject> correctText;
  Ref<SceneObject> wrongText;

  /// Pops a copy of the correct (true) or wrong (false) text; the copy is destroyed 2 s later.
  void showWrongOrRightText(bool isCorrect);
  /// Waits 1.4 s, then shrinks the object to nothing over 0.4 s.
  Sequence delalyedScaleDown(Ref<SceneObject> objToAnimate);

  void onCreated() override { instance = this; }
  void onDestroyed() override;
};

}  // namespace sky
