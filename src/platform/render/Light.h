// Light: the scene's directional light; it shines along its object's forward axis.
#pragma once
#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace sky {

/// A directional light. The renderer uses the first active one; ambient comes from RenderSettings.
class Light : public Component {
  SKY_COMPONENT(Light)

 public:
  Color color = Color::white();
  float intensity = 1.0f;
};

}  // namespace sky
