// GameplayUiFeedback: pops a feedback text over the screen that shrinks away and is removed.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Feedback text pops (scene singleton). Both templates are kept inactive under their layout parent.
class GameplayUiFeedback : public sky::Component {
  SKY_COMPONENT(GameplayUiFeedback)

 public:
  static inline sky::Ref<GameplayUiFeedback> instance;

  sky::Ref<sky::SceneObject> correctText;
  sky::Ref<sky::SceneObject> wrongText;

  /// Pops a copy of the correct (true) or wrong (false) text; the copy is destroyed 2 s later.
  void showWrongOrRightText(bool isCorrect);
  /// Waits 1.4 s, then shrinks the object to nothing over 0.4 s.
  sky::Sequence delalyedScaleDown(sky::Ref<sky::SceneObject> objToAnimate);

  void onCreated() override { instance = this; }

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
