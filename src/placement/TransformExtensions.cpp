#include "placement/TransformExtensions.h"

#include "platform/core/SceneObject.h"

namespace skytoss {

std::vector<sky::Transform*> TransformExtensions::GetChildrenTransforms(const sky::Component& component,
                                                                        bool includeInactive) {
  std::vector<sky::Transform*> out;
  for (sky::Transform* child : component.object().transform().children()) {
    const sky::SceneObject& obj = child->object();
    // A child destroyed earlier in this frame is still listed until the end of the frame.
    if (obj.destroyed()) continue;
    if (includeInactive || obj.activeSelf()) out.push_back(child);
  }
  return out;
}

}  // namespace skytoss
