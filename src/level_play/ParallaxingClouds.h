// ParallaxingClouds: a marker component scenes may carry; it does nothing.
#pragma once
#include "platform/core/Component.h"

namespace sky {

/// No fields, no behaviour.
class ParallaxingClouds : public Component {
  SKY_COMPONENT(ParallaxingClouds)
};

}  // namespace sky
