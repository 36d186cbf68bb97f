// Murderer: a hazard volume that restarts the level when the player touches it.
#pragma once
#include "platform/core/Component.h"

namespace skytoss {

/// Its object carries a trigger volume.
class Murderer : public sky::Component {
  SKY_COMPONENT(Murderer)

 public:
  void onTriggerEnter(const sky::Contact& other) override;
};

}  // namespace skytoss
