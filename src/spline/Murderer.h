// Murderer: a hazard volume that restarts the level when the player touches it.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Its object carries a trigger volume.
class Murderer : public sky::Component {
  SKY_COMPONENT(Murderer)

 public:
  void onTriggerEnter(const sky::Contact& other) override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
