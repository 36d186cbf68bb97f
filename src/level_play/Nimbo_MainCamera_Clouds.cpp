#include "level_play/Nimbo_MainCamera_Clouds.h"

#include "platform/content/Copy.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/math/NumberText.h"

namespace sky {

void Nimbo_MainCamera_Clouds::onFirstFrame() { showPrefab(curIndex); }

void Nimbo_MainCamera_Clouds::onPhysicsStep() {
  OutText->text = toText(curIndex + 1) + "/" + toText(static_cast<int>(Clouds.size()));
}

void Nimbo_MainCamera_Clouds::showPrefab(int) {
  if (SceneObject* shown = curPrefab.tryGet()) destroyNow(*shown);
  if (curIndex < 0 || curIndex >= static_cast<int>(Clouds.size()))
    throw IndexOutOfRangeError(describe() + ": 'Clouds' has no template " + toText(curIndex) + ".");
  SceneObject& copy = copyOf(*Clouds[static_cast<size_t>(curIndex)]);
  copy.transform().setPosition(Vector3::zero());
  curPrefab = copy;
}

void Nimbo_MainCamera_Clouds::Next() {
  curIndex += 1;
  if (curIndex >= static_cast<int>(Clouds.size())) curIndex = 0;
  showPrefab(curIndex);
}

void Nimbo_MainCamera_Clouds::Prev() {
  curIndex -= 1;
  if (curIndex < 0) curIndex = static_cast<int>(Clouds.size()) - 1;
  showPrefab(curIndex);
}

}  // namespace sky
