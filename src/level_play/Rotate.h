// Rotate: turns its object about its own y axis.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Turns by Speed degrees per second about the object's own y axis.
class Rotate : public sky::Component {
  SKY_COMPONENT(Rotate)

 public:
  float Speed = 90;

  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
