// ParallaxingClouds: a marker component scenes may carry; it does nothing.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// No fields, no behaviour.
class ParallaxingClouds : public sky::Component {
  SKY_COMPONENT(ParallaxingClouds)

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
