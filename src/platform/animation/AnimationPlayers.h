// The animation engine and its players: a clip player with named clips and a state-machine player.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationController.h"
#include "platform/animation/ClipPlayback.h"
#include "platform/core/Component.h"
#include "platform/core/FrameSystem.h"
#include "platform/core/Service.h"

namespace sky {

class AnimationPlayer;

/// Advances every enabled player once per frame, after the sequences.
class AnimationSystem final : public FrameSystem, public Service<AnimationSystem> {
 public:
  explicit AnimationSystem(Runtime& runtime);
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  void animate(float delta, float unscaledDelta) override;
  /// Players currently advanced each frame.
  size_t playerCount() const { return players_.size(); }

 private:
  friend class AnimationPlayer;
  void add(AnimationPlayer& p);
  void remove(AnimationPlayer& p);

  Runtime& runtime_;
  std::vector<AnimationPlayer*> players_;
  std::vector<AnimationPlayer*> snapshot_;
};

/// Base of the players: joins the animation engine while enabled.
class AnimationPlayer : public Component {
 public:
  ~AnimationPlayer() override;
  void onEnabled() override;
  void onDisabled() override;
  /// One frame of `seconds` of game time.
  virtual void advance(float seconds) = 0;

 protected:
  /// Sends a clip event to this object's components, naming the player on a missing receiver.
  void fire(const ClipEvent& e);

 private:
  friend class AnimationSystem;
  AnimationSystem* system_ = nullptr;
};

/// A clip and how it plays on a ClipPlayer.
struct ClipSlot {
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  float speed = 1.0f;  ///< clip seconds per second
  /// Sets the speed as passes per second, whatever the clip's length.
  void setNormalizedSpeed(float passesPerSecond);
  float normalizedSpeed() const;
};

/// Plays named clips, one at a time.
class ClipPlayer final : public AnimationPlayer {
  SKY_COMPONENT(ClipPlayer)

 public:
  std::vector<ClipSlot> clips;
  std::string autoplayClip;  ///< played before the first frame when set

  /// Adds a clip under its own name (or `name`), replacing one of that name.
  ClipSlot& addClip(std::shared_ptr<AnimationClip> clip, std::string name = {});
  /// The slot of a clip; MissingKeyError naming the object and clip.
  ClipSlot& slot(const std::string& name);
  /// Plays a clip from its start, stopping the others; a clip already playing goes on.
  void play(const std::string& name);
  /// Stops playing; the pose stays where it is.
  void stop();
  bool playing() const { return current_ >= 0 && playback_.running(); }
  bool playing(const std::string& name) const;
  /// The playing (or last played) clip's name, empty when none.
  std::string currentClip() const;
  /// Passes of the current clip played so far, with the fraction of this one.
  float normalizedTime() const { return playback_.normalizedTime(); }

  void onFirstFrame() override;
  void advance(float seconds) override;

 private:
  int index(const std::string& name) const;
  int current_ = -1;
  unsigned generation_ = 0;
  ClipPlayback playback_;
};

/// Plays the states of a controller; a state's clip ending takes the state's transition.
class StateMachinePlayer final : public AnimationPlayer {
  SKY_COMPONENT(StateMachinePlayer)

 public:
  std::shared_ptr<AnimationController> controller;
  float speed = 1.0f;  ///< multiplies every state's speed

  /// Enters a state from its start, even when it is the current one; MissingKeyError when unknown.
  void play(const std::string& state);
  /// The current state's name, empty before the first.
  const std::string& currentState() const { return current_; }
  /// Passes of the current state's clip played so far, with the fraction of this one.
  float normalizedTime() const { return playback_.normalizedTime(); }
  /// The current state's clip has ended (non-looping, no transition).
  bool stateEnded() const { return state_ && !playback_.running(); }

  void onFirstFrame() override;
  void advance(float seconds) override;

 private:
  const AnimationState& require(const std::string& state) const;
  std::string current_;
  std::shared_ptr<const AnimationController> playing_;
  const AnimationState* state_ = nullptr;
  unsigned generation_ = 0;
  ClipPlayback playback_;
};

}  // namespace sky
