// SlimCharacter: the flyer; after the camera hand-over it climbs, steers within limits and ends the level play.
#pragma once
#include <vector>

#include "level_play/SwerveInputSystem.h"
#include "platform/animation/AnimationPlayers.h"
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"

namespace sky {
class TypeRegistry;
}  // namespace sky

namespace skytoss {

/// The flyer (scene singleton).
class SlimCharacter : public sky::Component {
  SKY_COMPONENT(SlimCharacter)

 public:
  static inline sky::Ref<SlimCharacter> instance;

  float xMin = 0;
  float xMax = 0;
  float flySpeed = 0;
  float dragSpeed = 0;
  sky::Ref<sky::SceneObject> childCharacter;
  sky::Ref<sky::SceneObject> parachute;
  sky::Ref<sky::StateMachinePlayer> myAnimator;
  std::vector<sky::Ref<sky::SceneObject>> trails;
  sky::Ref<sky::RigidBody> rb;
  sky::Ref<SwerveInputSystem> swerveInputSystem;
  bool canControl = false;
  bool hasReachedMaxDistance = false;

  /// Starts the control sequence: 0.5 s, flying pose, 1 s, then control.
  void allowControl();
  /// 0.5 s, "Fly", body stilled and unlocked, pose tween, trails on, 1 s, control.
  sky::Sequence delayedEnableControl();
  /// Ends the level play: the finish report, the reward panel, parachute, frozen flyer.
  void onGameEnd(bool isVictory);
  bool checkIfisControlling() const { return canControl; }
  /// World units per pixel of drag per physics step: `dragSpeed` scaled by the bought flight suit.
  float steeringGain() const;

  void onCreated() override { instance = this; }
  void onFirstFrame() override;
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
