// SlimCharacter: the flyer; after the camera hand-over it climbs, steers within limits and ends the level play.
#pragma once
#include <vector>

#include "level_play/SwerveInputSystem.h"
#include "platform/animation/AnimationPlayers.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"

namespace sky {

/// The flyer (scene singleton).
class SlimCharacter : public Component {
  SKY_COMPONENT(SlimCharacter)

 public:
  static inline Ref<SlimCharacter> instance;

  float xMin = 0;
  float xMax = 0;
  float flySpeed = 0;
  float dragSpeed = 0;
  Ref<SceneObject> childCharacter;
  Ref<SceneObject> parachute;
  Ref<StateMachinePlayer> myAnimator;
  std::vector<Ref<SceneObject>> trails;
  Ref<RigidBody> rb;
  Ref<skytoss::SwerveInputSystem> swerveInputSystem;
  bool canControl = false;
  bool hasReachedMaxDistance = false;

  /// Starts the control sequence: 0.5 s, flying pose, 1 s, then control.
  void allowControl();
  /// 0.5 s, "Fly", body stilled and unlocked, pose tween, trails on, 1 s, control.
  Sequence delayedEnableControl();
  /// Ends the level play: the finish report, the reward panel, parachute, frozen flyer.
  void onGameEnd(bool isVictory);
  bool checkIfisControlling() const { return canControl; }

  void onCreated() override { instance = this; }
  void onDestroyed() override;
  void onFirstFrame() override;
  void onFrame() override;
};

}  // namespace sky
