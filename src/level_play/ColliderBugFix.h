// ColliderBugFix: rebuilds the object's mesh collider from its current mesh whenever it is enabled.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Replaces the mesh collider with a fresh one on each enable.
class ColliderBugFix : public sky::Component {
  SKY_COMPONENT(ColliderBugFix)

 public:
  void onEnabled() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
