// BillBoardingEffect: turns its object to face the side on which a target lies.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Faces the point (target x, own y, own z) every frame.
class BillBoardingEffect : public sky::Component {
  SKY_COMPONENT(BillBoardingEffect)

 public:
  sky::Ref<sky::Transform> target;

  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
