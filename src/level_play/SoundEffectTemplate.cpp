/*
 * Plays one-shot sounds by activating a short-lived copy, so the template stays as authored and
 * overlapping calls don't share one object.
 */
#include "level_play/SoundEffectTemplate.h"

#include "platform/content/Copy.h"
#include "platform/core/Runtime.h"

namespace skytoss {

using namespace sky;

void playSoundEffectTemplate(const SceneObject& templ) {
  SceneObject& copy = copyOf(templ, templ.transform().position(), templ.transform().rotation());
  copy.setActive(true);
  destroyAfter(copy, 2.0f);
}

}  // namespace skytoss
