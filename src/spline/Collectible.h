// Collectible: a spinning pickup that announces its collection by the player and disappears.
#pragma once
#include "platform/core/Component.h"
#include "spline/Notification.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// A green on the track; its object carries a trigger volume.
class Collectible : public sky::Component {
  SKY_COMPONENT(Collectible)

 public:
  /// Raised once per pickup collected, by whichever collectible it was.
  static Notification OnGreenCollected;
  /// Degrees per second about the pickup's own up axis.
  float rotSpeed = 0;

  void onFrame() override;
  void onTriggerEnter(const sky::Contact& other) override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
