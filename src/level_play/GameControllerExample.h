// GameControllerExample: a one-time throw of a body scaled by the strength upgrade, and the distance display's set-up.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Vector3.h"

namespace sky {

class RigidBody;

/// An example controller; ThrowPlayer is bound to a control or another authored event.
class GameControllerExample : public Component {
  SKY_COMPONENT(GameControllerExample)

 public:
  Ref<RigidBody> player;
  /// Shown before the throw.
  Ref<SceneObject> pressSpaceTxt;
  /// Shown after the throw.
  Ref<SceneObject> pressEscTxt;
  /// Base velocity change of the throw.
  Vector3 throwForce;

  /// Throws once per activation of pressSpaceTxt: throwForce x the "Strength" upgrade's value.
  void ThrowPlayer();

  void onFirstFrame() override;
};

}  // namespace sky
