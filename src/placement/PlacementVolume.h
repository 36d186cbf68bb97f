// PlacementVolume: the collider a placement tool lays its copies or children out in.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Errors.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace skytoss {

/// The volume of type V (a box or a sphere collider) of `tool`'s object: the one in `cache`, else the
/// object's collider when it is a V (then cached); nullptr when there is none.
template <class V>
V* placementVolume(sky::Component& tool, sky::Ref<V>& cache) {
  if (V* v = cache.tryGet()) return v;
  auto* found = dynamic_cast<V*>(tool.object().template component<sky::Collider>());
  cache = found;
  return found;
}

/// The volume, or MissingObjectError "<tool> needs a <V> on its object.".
template <class V>
V& requirePlacementVolume(sky::Component& tool, sky::Ref<V>& cache) {
  if (V* v = placementVolume(tool, cache)) return *v;
  throw sky::MissingObjectError(tool.describe() + " needs a " + V::TypeName + " on its object.");
}

/// The volume, added to the object when it has none (attaching a placement tool brings its volume).
template <class V>
V& ensurePlacementVolume(sky::Component& tool, sky::Ref<V>& cache) {
  if (V* v = placementVolume(tool, cache)) return *v;
  V& added = tool.object().template addComponent<V>();
  cache = &added;
  return added;
}

}  // namespace skytoss
