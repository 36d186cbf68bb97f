// ColliderBugFix: rebuilds the object's mesh collider from its current mesh whenever it is enabled.
#pragma once
#include "platform/core/Component.h"

namespace sky {

/// Replaces the mesh collider with a fresh one on each enable.
class ColliderBugFix : public Component {
  SKY_COMPONENT(ColliderBugFix)

 public:
  void onEnabled() override;
};

}  // namespace sky
