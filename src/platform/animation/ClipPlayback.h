// ClipPlayback: one clip running on an object: its playhead, its bound targets and the events it crosses.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Ref.h"

namespace sky {

class BlendShapeTarget;

/// Plays a clip on a root transform: time, wrap, pose and events once per pass.
class ClipPlayback {
 public:
  /// Binds the clip's curves under `root` and rewinds to 0.
  void start(std::shared_ptr<const AnimationClip> clip, Transform& root, WrapMode wrap);
  /// Forgets the clip; the pose stays as it is.
  void clear();

  /// Moves the playhead by `seconds` of clip time, samples the pose, then calls `onEvent` for every event
  /// crossed, once per pass; `onEvent` returns false to stop (the player was restarted inside the event).
  void advance(double seconds, const std::function<bool(const ClipEvent&)>& onEvent);

  bool running() const { return clip_ != nullptr && !ended_; }
  /// A Once clip has reached its end.
  bool ended() const { return ended_; }
  const AnimationClip* clip() const { return clip_.get(); }
  /// Clip seconds played since the start (grows past the length when looping).
  double time() const { return time_; }
  /// Passes played, with the fraction of the current one (1.5: halfway through the second pass).
  float normalizedTime() const;
  /// Seconds into the clip of the current pose.
  float localTime() const;

 private:
  struct Bound {
    const ClipCurve* curve;
    Transform* transform = nullptr;
    BlendShapeTarget* blend = nullptr;
    std::shared_ptr<LifeState> life;
  };
  float localTimeAt(double t) const;
  void samplePose(float local);

  std::shared_ptr<const AnimationClip> clip_;
  std::vector<Bound> bound_;
  WrapMode wrap_ = WrapMode::Once;
  float length_ = 0;
  double time_ = 0;
  bool fresh_ = false;  // events at time 0 are still due
  bool ended_ = false;
};

}  // namespace sky
