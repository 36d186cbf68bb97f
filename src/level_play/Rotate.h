// Rotate: turns its object about its own y axis.
#pragma once
#include "platform/core/Component.h"

namespace sky {

/// Turns by Speed degrees per second about the object's own y axis.
class Rotate : public Component {
  SKY_COMPONENT(Rotate)

 public:
  float Speed = 90;

  void onFrame() override;
};

}  // namespace sky
