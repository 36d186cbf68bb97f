/*
 * Swaps the mesh collider for a new one on enable, and does nothing if the object has none.
 */
#include "level_play/ColliderBugFix.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace skytoss {

using namespace sky;

void ColliderBugFix::onEnabled() {
  MeshCollider* old = component<MeshCollider>();
  if (!old) return;
  // old was fetched before this, so it still means the original collider when destroyed below.
  object().addComponent<MeshCollider>();
  object().runtime().destroyNow(*old);
}

void ColliderBugFix::registerType(TypeRegistry& r) {
  r.component<ColliderBugFix>();
}

}  // namespace skytoss
