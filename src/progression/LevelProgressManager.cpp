/*
 * Registers the slider reference and an update method with an empty body, so that scenes can bind
 * to both by name.
 */
#include "progression/LevelProgressManager.h"

#include "platform/content/TypeRegistry.h"
#include "platform/ui/Slider.h"

namespace skytoss {

using namespace sky;

void LevelProgressManager::registerType(TypeRegistry& r) {
  r.component<LevelProgressManager>()
      .field("slider", &LevelProgressManager::slider)
      .hint("A level-progress bar; nothing moves it.")
      .method("UpdateTheProgress", &LevelProgressManager::UpdateTheProgress);
}

}  // namespace skytoss
