// ConstantRotate: turns its object about its local y axis until the level play is lost.
#pragma once
#include "platform/core/Component.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// Adds speed x frame time to the local Euler y angle every frame.
class ConstantRotate : public sky::Component {
  SKY_COMPONENT(ConstantRotate)

 public:
  float speed = 0;

  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
