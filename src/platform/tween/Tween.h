// Tweens: values that move to a target over time, with ease, delay, loops and a completion callback.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/FrameSystem.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/core/Service.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Ease.h"

namespace sky {

class Runtime;
class Component;
class Transform;
struct TweenState;

/// What a tween drives. begin() reads the start; apply(0) is the start and apply(1) exactly the end.
class TweenChannel {
 public:
  virtual ~TweenChannel() = default;
  /// Reads the start value; called when the delay has passed.
  virtual void begin() = 0;
  /// Puts the value at eased fraction t (may leave [0, 1] for back and elastic curves).
  virtual void apply(float t) = 0;
};

/// How a looping tween starts its next pass.
enum class LoopKind {
  Restart,  ///< from the start again
  Yoyo,     ///< back and forth
};

/// A handle to a running tween; harmless once the tween has ended or been killed.
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}

  /// The curve of the tween (default out-quad).
  TweenHandle& withEase(Ease ease);
  /// Seconds to wait before it starts; the start value is read when the wait ends.
  TweenHandle& withDelay(float seconds);
  /// Runs on real time, untouched by the global time scale.
  TweenHandle& onUnscaledTime(bool unscaled = true);
  /// Number of passes (-1 forever) and how each new pass starts.
  TweenHandle& repeated(int passes, LoopKind kind = LoopKind::Restart);
  /// Called once, after the last pass; not when killed or when its target is destroyed.
  TweenHandle& whenComplete(std::function<void()> fn);
  /// Keeps the tween after it completes, so it can be restarted.
  TweenHandle& keptAfterCompletion(bool keep = true);

  /// Halts without moving the value.
  void pause();
  /// Goes on after pause().
  void resume();
  /// Puts the value back at its start and plays from the beginning, delay included; after completion only
  /// when kept (keptAfterCompletion), since a finished tween is released.
  void restart();
  /// Stops it; with complete, first jumps to the end and runs the completion callback.
  void kill(bool complete = false);

  /// True until it completes or is killed.
  bool active() const;
  /// Active and not paused.
  bool playing() const;
  /// True once the last pass has ended.
  bool completed() const;
  /// Seconds since it was started or restarted, delay included.
  float elapsed() const;

 private:
  const std::shared_ptr<TweenState>& lock() const { return state_; }
  std::shared_ptr<TweenState> state_;
};

/// The tween engine: a frame system that advances every tween once per frame.
class Tweens final : public FrameSystem, public Service<Tweens> {
 public:
  explicit Tweens(Runtime& runtime);
  ~Tweens() override;
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  /// Starts a tween of `channel`. It stops quietly once `target` (when given) is destroyed;
  /// errors it raises are reported against `owner`.
  TweenHandle start(std::unique_ptr<TweenChannel> channel, float duration, const Tracked* target = nullptr,
                    const Component* owner = nullptr);
  /// Kills every tween of a target; with complete, each jumps to its end first.
  int killTweensOf(const Tracked& target, bool complete = false);
  void killAll();
  /// Tweens not yet completed or killed.
  size_t activeCount() const;

  /// Random numbers for shakes, separate from the game's generator so shakes leave its sequence alone.
  RandomGenerator& shakeRandom() { return shakeRandom_; }

  void animate(float delta, float unscaledDelta) override;

 private:
  friend class TweenHandle;
  void advance(TweenState& s, float dt);
  void completeNow(TweenState& s);
  void finish(TweenState& s, bool runCallback);
  void compact();

  Runtime& runtime_;
  std::vector<std::shared_ptr<TweenState>> tweens_;
  RandomGenerator shakeRandom_{0x7ee75eedULL};
  bool advancing_ = false;
};

// Tweens of a transform. Each starts on the current runtime's engine and stops when the transform goes.

/// Local scale to `target`.
TweenHandle tweenScale(Transform& t, const Vector3& target, float duration);
/// World rotation to Euler angles `targetEuler`, turning the shortest way.
TweenHandle tweenWorldRotation(Transform& t, const Vector3& targetEuler, float duration);
/// World position to `target`.
TweenHandle tweenPosition(Transform& t, const Vector3& target, float duration);
/// World vertical coordinate alone to `targetY`; x and z keep whatever they are at each step.
TweenHandle tweenPositionY(Transform& t, float targetY, float duration);
/// Local position to `target`.
TweenHandle tweenLocalPosition(Transform& t, const Vector3& target, float duration);
/// Local position shaken around its start, fading out; back at the start when done.
TweenHandle tweenShakePosition(Transform& t, float duration, const Vector3& strength, int vibrato = 10,
                               float randomness = 90.0f);
/// Local rotation shaken around its start (strength in degrees per axis), fading out.
TweenHandle tweenShakeRotation(Transform& t, float duration, const Vector3& strength, int vibrato = 10,
                               float randomness = 90.0f);
/// Local scale punched by `punch` and springing back to its start.
TweenHandle tweenPunchScale(Transform& t, const Vector3& punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);

// Tweens of a value through a getter and a setter; `target`, when given, ends them when destroyed.

/// A float from get() to `to`.
TweenHandle tweenFloat(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                       const Tracked* target = nullptr);
/// A colour from get() to `to`.
TweenHandle tweenColor(std::function<Color()> get, std::function<void(const Color&)> set, const Color& to,
                       float duration, const Tracked* target = nullptr);

}  // namespace sky
