// ConstantRotate: turns its object about its local y axis until the level play is lost.
#pragma once
#include "platform/core/Component.h"

namespace sky {

/// Adds speed x frame time to the local Euler y angle every frame.
class ConstantRotate : public Component {
  SKY_COMPONENT(ConstantRotate)

 public:
  float speed = 0;

  void onFrame() override;
};

}  // namespace sky
