/*
 * Pops a feedback text by copying one of two templates, letting a timed sequence shrink the copy
 * and scheduling its removal. The templates themselves are not changed, so pops may overlap.
 */
#include "level_play/GameplayUiFeedback.h"

#include "platform/content/Copy.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"
#include "platform/tween/Tween.h"

namespace skytoss {

using namespace sky;

void GameplayUiFeedback::showWrongOrRightText(bool isCorrect) {
  SceneObject& templ = isCorrect ? *correctText : *wrongText;
  // Created under the template's own parent, so the copy shares its place in the UI layout.
  SceneObject& copy = copyOf(templ, templ.transform().parent());
  copy.setActive(true);
  startSequence(delalyedScaleDown(Ref<SceneObject>(copy)));
  // The shrink ends at 1.4 + 0.4 = 1.8 s, so removal at 2 s comes just after it.
  destroyAfter(copy, 2.0f);
}

Sequence GameplayUiFeedback::delalyedScaleDown(Ref<SceneObject> objToAnimate) {
  co_await wait(1.4f);
  tweenScale(objToAnimate->transform(), Vector3::zero(), 0.4f);
}

void GameplayUiFeedback::registerType(TypeRegistry& r) {
  r.component<GameplayUiFeedback>()
      .field("correctText", &GameplayUiFeedback::correctText)
      .hint("Template of the text that pops after a good stop; kept inactive under its UI parent.")
      .field("wrongText", &GameplayUiFeedback::wrongText)
      .hint("Template of the text that pops after a poor stop; kept inactive under its UI parent.")
      .method("showWrongOrRightText", &GameplayUiFeedback::showWrongOrRightText);
}

}  // namespace skytoss
