// TransformExtensions: the child list the positioners work on.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace skytoss {

/// Stateless helpers on transforms.
struct TransformExtensions {
  /// Direct children of the component's object in sibling order; inactive ones (by their own flag) only
  /// when includeInactive. Never the object itself, never grandchildren.
  static std::vector<sky::Transform*> GetChildrenTransforms(const sky::Component& component, bool includeInactive);
};

}  // namespace skytoss
