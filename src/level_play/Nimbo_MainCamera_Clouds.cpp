/*
 * Shows one cloud template at a time. The step methods move curIndex with wrap-around and then
 * call showPrefab, which swaps the displayed copy, while the physics step keeps the counter text
 * current.
 */
#include "level_play/Nimbo_MainCamera_Clouds.h"

#include "platform/content/Copy.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/CheckedIndex.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/math/NumberText.h"

namespace skytoss {

using namespace sky;

void Nimbo_MainCamera_Clouds::onFirstFrame() { showPrefab(curIndex); }

void Nimbo_MainCamera_Clouds::onPhysicsStep() {
  OutText->text = toText(curIndex + 1) + "/" + toText(static_cast<int>(Clouds.size()));
}

// Reads curIndex and not its argument, so a caller has to set curIndex first, as Next and Prev do.
void Nimbo_MainCamera_Clouds::showPrefab(int) {
  // On the first call there is no earlier copy to remove, hence the tolerant lookup.
  if (SceneObject* shown = curPrefab.tryGet()) destroyNow(*shown);
  SceneObject& copy = copyOf(*checkedAt(Clouds, curIndex, *this, "Clouds"));
  copy.transform().setPosition(Vector3::zero());
  curPrefab = copy;
}

void Nimbo_MainCamera_Clouds::Next() {
  curIndex += 1;
  // With 5 templates, index 4 steps to 5 and wraps to 0.
  if (curIndex >= static_cast<int>(Clouds.size())) curIndex = 0;
  showPrefab(curIndex);
}

void Nimbo_MainCamera_Clouds::Prev() {
  curIndex -= 1;
  // With 5 templates, index 0 steps to -1 and wraps to 4.
  if (curIndex < 0) curIndex = static_cast<int>(Clouds.size()) - 1;
  showPrefab(curIndex);
}

void Nimbo_MainCamera_Clouds::registerType(TypeRegistry& r) {
  r.component<Nimbo_MainCamera_Clouds>()
      .field("Clouds", &Nimbo_MainCamera_Clouds::Clouds)
      .hint("Cloud templates to show, one at a time.")
      .field("OutText", &Nimbo_MainCamera_Clouds::OutText)
      .hint("Shows which template is shown and how many there are, as in 2/5.")
      .field("curIndex", &Nimbo_MainCamera_Clouds::curIndex)
      .hint("Index of the template shown, from 0.")
      .method("Next", &Nimbo_MainCamera_Clouds::Next)
      .method("Prev", &Nimbo_MainCamera_Clouds::Prev)
      .method("showPrefab", &Nimbo_MainCamera_Clouds::showPrefab);
}

}  // namespace skytoss
