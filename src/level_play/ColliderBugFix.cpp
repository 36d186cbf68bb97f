#include "level_play/ColliderBugFix.h"

#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace sky {

void ColliderBugFix::onEnabled() {
  MeshCollider* old = component<MeshCollider>();
  if (!old) return;
  object().addComponent<MeshCollider>();
  object().runtime().destroyNow(*old);
}

}  // namespace sky
