/*
 * Registers the component by its type alone, with no fields or methods.
 */
#include "level_play/ParallaxingClouds.h"

#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void ParallaxingClouds::registerType(TypeRegistry& r) {
  r.component<ParallaxingClouds>();
}

}  // namespace skytoss
