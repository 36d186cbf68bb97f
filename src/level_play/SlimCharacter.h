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
  /// The most seconds a climb may take: a set height farther than `flySpeed` covers in that time is
  /// climbed faster, at a speed fixed when control begins. 0 climbs at `flySpeed` always.
  float longestClimb = 0;
  sky::Ref<sky::SceneObject> childCharacter;
  sky::Ref<sky::SceneObject> parachute;
  sky::Ref<sky::StateMachinePlayer> myAnimator;
  std::vector<sky::Ref<sky::SceneObject>> trails;
  sky::Ref<sky::RigidBody> rb;
  sky::Ref<SwerveInputSystem> swerveInputSystem;
  bool canControl = false;
  bool hasReachedMaxDistance = false;
  /// The climbing speed of this flight, set when control begins (`flySpeed` until then).
  float climbSpeed = 0;

  /// Starts the control sequence: 0.5 s, flying pose, 1 s, then control.
  void allowControl();
  /// 0.5 s, "Fly", body stilled and unlocked, pose tween, trails on, 1 s, control.
  sky::Sequence delayedEnableControl();
  /// Ends the level play: the finish report, the reward panel, parachute, frozen flyer.
  void onGameEnd(bool isVictory);
  bool checkIfisControlling() const { return canControl; }
  /// World units per pixel of drag per physics step: `dragSpeed` scaled by the bought flight suit.
  float steeringGain() const;
  /// The climbing speed for a climb from height `fromY` to the set height `toY`: `flySpeed`, or faster
  /// so the climb takes no more than `longestClimb` seconds.
  float climbSpeedFor(float fromY, float toY) const;
  /// How many times the authored speed this flight climbs (1 for a short flight).
  float pace() const { return flySpeed > 0 && climbSpeed > flySpeed ? climbSpeed / flySpeed : 1.0f; }

  void onCreated() override { instance = this; }
  void onFirstFrame() override;
  void onFrame() override;

  /// Registers the type with its authored fields and callable methods.
  static void registerType(sky::TypeRegistry& r);
};

}  // namespace skytoss
