// GameControllerExample: a one-time throw of a body scaled by the strength upgrade, and the distance display's set-up.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Vector3.h"

namespace sky {
class TypeRegistry;
class RigidBody;
}  // namespace sky

namespace skytoss {

/// An example controller; ThrowPlayer is bound to a control or another authored event.
class GameControllerExample : public sky::Component {
  SKY_COMPONENT(GameControllerExample)

 public:
  sky::Ref<sky::RigidBody> player;
  /// Shown before the throw.
  sky::Ref<sky::SceneObject> pressSpaceTxt;
  /// Shown after the throw.
  sky::Ref<sky::SceneObject> pressEscTxt;
  /// Base velocity change of the throw.
  sky::Vector3 throwForce;

  /// Throws once per activation of pressSpaceTxt: throwForce x the "Strength" upgrade's value.
  void ThrowPlayer();

  void onFirstFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
