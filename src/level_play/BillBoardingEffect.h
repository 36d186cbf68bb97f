// BillBoardingEffect: turns its object to face the side on which a target lies.
#pragma once
#include "platform/core/Component.h"

namespace sky {

/// Faces the point (target x, own y, own z) every frame.
class BillBoardingEffect : public Component {
  SKY_COMPONENT(BillBoardingEffect)

 public:
  Ref<Transform> target;

  void onFrame() override;
};

}  // namespace sky
