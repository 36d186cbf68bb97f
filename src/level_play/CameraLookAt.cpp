/*
 * Registers the marker type alone, since it has no fields or methods.
 */
#include "level_play/CameraLookAt.h"

#include "platform/content/TypeRegistry.h"

namespace skytoss {

using namespace sky;

void CameraLookAt::registerType(TypeRegistry& r) {
  r.component<CameraLookAt>();
}

}  // namespace skytoss
