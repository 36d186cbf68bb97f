/*
 * Moves values over time by pairing a timing record with a channel that reads and writes the
 * value. The tween functions build a channel and pass it to Tweens::start, which lists the record
 * and returns a handle sharing it. animate sends each live, unpaused record through advance, where
 * begin reads the start once the delay is over, apply writes the eased steps, and finish sets the
 * last value and runs the callback. Handles work on that same record, and a killed or finished one
 * stays listed until the outermost animate ends with compact.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"

namespace sky {

/// The engine's record of one tween.
struct TweenState {
  std::unique_ptr<TweenChannel> channel;
  std::shared_ptr<LifeState> target;  // null: no target to watch
  const Component* owner = nullptr;
  // Tells whether owner may still be used; the raw pointer alone cannot show that the component is
  // gone.
  std::shared_ptr<LifeState> ownerLife;
  float duration = 0;
  float delay = 0;
  Ease ease = DefaultEase;
  bool unscaled = false;
  // Either -1 for endless or at least 1; repeated() keeps it in that range.
  int passes = 1;
  LoopKind loopKind = LoopKind::Restart;
  std::function<void()> onComplete;
  bool keep = false;

  // Includes the delay. A double keeps rounding small while many short frame steps are added up.
  double elapsed = 0;
  // Set when the channel has read its start value; steps blend from that value, so begin must come
  // before them.
  bool begun = false;
  bool paused = false;
  bool completed = false;
  bool killed = false;
  // Null once the engine is destroyed, which a surviving handle checks before asking it to
  // complete the tween.
  Tweens* engine = nullptr;
  bool listed = false;  // in the engine's list

  bool active() const { return !completed && !killed; }
};

// ---- handle ----

TweenHandle& TweenHandle::withEase(Ease ease) {
  // advance reads the ease at each step, so a change in mid-flight shows from the next step on. As
  // with the other setters, an empty handle ignores the call.
  if (auto s = lock()) s->ease = ease;
  return *this;
}
TweenHandle& TweenHandle::withDelay(float seconds) {
  if (auto s = lock()) s->delay = std::max(0.0f, seconds);
  return *this;
}
TweenHandle& TweenHandle::onUnscaledTime(bool unscaled) {
  if (auto s = lock()) s->unscaled = unscaled;
  return *this;
}
TweenHandle& TweenHandle::repeated(int passes, LoopKind kind) {
  if (auto s = lock()) {
    // Any negative count means endless and zero means one pass: -5 becomes -1, 0 becomes 1.
    s->passes = passes < 0 ? -1 : std::max(1, passes);
    s->loopKind = kind;
  }
  return *this;
}
TweenHandle& TweenHandle::whenComplete(std::function<void()> fn) {
  if (auto s = lock()) s->onComplete = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::keptAfterCompletion(bool keep) {
  if (auto s = lock()) s->keep = keep;
  return *this;
}
void TweenHandle::pause() {
  if (auto s = lock()) s->paused = true;
}
void TweenHandle::resume() {
  if (auto s = lock()) s->paused = false;
}
void TweenHandle::restart() {
  auto& s = lock();
  // An unlisted record has lost its channel, and no frame would advance it again.
  if (!s || !s->listed) return;
  if (s->target && !s->target->alive) return;
  // Only a channel that has begun has a start to return to. Clearing begun below makes it read the
  // start afresh after the delay, so a change made to the value during that wait becomes the new
  // start.
  if (s->begun) s->channel->apply(0.0f);
  s->elapsed = 0;
  s->begun = false;
  s->paused = false;
  s->completed = false;
}
void TweenHandle::kill(bool complete) {
  auto& s = lock();
  if (!s || !s->active()) return;
  // The jump is skipped for a dead target, since the channel may hold a reference to it.
  // completeNow must come before the flag: it runs while the tween still counts as active, and
  // killed then makes compact drop the record even if it was to be kept.
  if (complete && s->engine && !(s->target && !s->target->alive)) s->engine->completeNow(*s);
  s->killed = true;
}
bool TweenHandle::active() const {
  auto& s = lock();
  // A dead target counts as inactive at once, before the next animate has marked the tween killed.
  return s && s->active() && !(s->target && !s->target->alive);
}
bool TweenHandle::playing() const {
  auto& s = lock();
  return active() && !s->paused;
}
bool TweenHandle::completed() const {
  auto& s = lock();
  return s && s->completed;
}
float TweenHandle::elapsed() const {
  auto& s = lock();
  return s ? static_cast<float>(s->elapsed) : 0.0f;
}

// ---- engine ----

Tweens::Tweens(Runtime& runtime) : runtime_(runtime) {}

Tweens::~Tweens() {
  // Handles can outlive the engine because they share the records. Each record is therefore
  // switched off: without engine, kill() completes nothing, and without listed, restart() returns
  // before it reaches the released channel.
  for (auto& s : tweens_) {
    s->engine = nullptr;
    s->killed = true;
    s->listed = false;
    s->onComplete = nullptr;
    s->channel.reset();
  }
}

TweenHandle Tweens::start(std::unique_ptr<TweenChannel> channel, float duration, const Tracked* target,
                          const Component* owner) {
  if (!channel) throw ArgumentError("Tweens.start: the channel is null.");
  auto s = std::make_shared<TweenState>();
  s->channel = std::move(channel);
  if (target) s->target = target->lifeState();
  s->owner = owner;
  if (owner) s->ownerLife = owner->lifeState();
  s->duration = std::max(0.0f, duration);
  s->engine = this;
  s->listed = true;
  // No value changes yet. The first step comes with a later pass of animate, so settings chained
  // onto the returned handle are in place by then.
  tweens_.push_back(s);
  return TweenHandle(s);
}

int Tweens::killTweensOf(const Tracked& target, bool complete) {
  int n = 0;
  // Copy: completing a tween may start or kill others.
  auto list = tweens_;
  for (auto& s : list) {
    // Checked at each turn, because the completion callback of an earlier tween may already have
    // ended this one. Targets are matched by their shared life record.
    if (s->active() && s->target == target.lifeState()) {
      TweenHandle(s).kill(complete);
      ++n;
    }
  }
  return n;
}

void Tweens::killAll() {
  // Only marks them: no value jumps, no callback runs, and the list keeps its length, so a call
  // from a callback leaves the loop in animate undisturbed.
  for (auto& s : tweens_) s->killed = true;
}

size_t Tweens::activeCount() const {
  size_t n = 0;
  for (auto& s : tweens_)
    if (s->active() && !(s->target && !s->target->alive)) ++n;
  return n;
}

void Tweens::animate(float delta, float unscaledDelta) {
  // A callback may lead back into animate. Only the outermost call compacts, as erasing entries in
  // a nested one would shift the indexes the outer loop is still using.
  bool outer = !advancing_;
  advancing_ = true;
  // Taken once, so a tween started by a callback in this loop is not also given this frame's time.
  // Indexing, unlike iterators, survives the list growing meanwhile.
  size_t count = tweens_.size();
  for (size_t i = 0; i < count && i < tweens_.size(); ++i) {
    std::shared_ptr<TweenState> s = tweens_[i];  // keep alive across callbacks
    if (!s->active()) continue;
    if (s->target && !s->target->alive) {
      s->killed = true;  // the target went: stop quietly
      continue;
    }
    if (s->paused) continue;
    advance(*s, s->unscaled ? unscaledDelta : delta);
  }
  if (outer) {
    advancing_ = false;
    compact();
  }
}

void Tweens::advance(TweenState& s, float dt) {
  // Once the owner is gone, the guard is given null instead of a dangling pointer.
  const Component* owner = s.ownerLife && s.ownerLife->alive ? s.owner : nullptr;
  bool ok = true;
  runtime_.guarded(owner, "tween", [&] {
    try {
      s.elapsed += dt;
      if (s.elapsed + 1e-6 < s.delay) return;
      if (!s.begun) {
        s.begun = true;
        s.channel->begin();
      }
      double t = s.elapsed - s.delay;
      double d = s.duration;
      bool finite = s.passes >= 0;
      // The end is tested on the total length: 3 passes of 0.5 s finish at t = 1.5. The small
      // tolerance stops rounding in the sum from costing one more frame. A finite tween of zero
      // length finishes here on its first step after the delay, which also keeps the division
      // below from zero.
      if (finite && (d <= 0 || t + 1e-6 >= d * s.passes)) {
        finish(s, true);
        return;
      }
      if (d <= 0) {  // an endless tween of no length sits at its end
        s.channel->apply(1.0f);
        return;
      }
      // For d = 0.5 and t = 0.8, pass is 1 and p is 0.6; yoyo turns that into 0.4. The flip comes
      // before the ease, so the way back retraces the same curve in reverse.
      double pass = std::floor(t / d);
      float p = static_cast<float>((t - pass * d) / d);
      if (s.loopKind == LoopKind::Yoyo && static_cast<long long>(pass) % 2 == 1) p = 1 - p;
      s.channel->apply(evaluateEase(s.ease, p));
    } catch (...) {
      // Noted and then rethrown, so the guard still receives the error while the tween can be
      // killed after it returns.
      ok = false;
      throw;
    }
  });
  if (!ok) s.killed = true;  // a tween that fails once would fail every frame
}

// Skips whatever is left of the delay and the passes. A tween that has not begun must still read
// its start, because an even yoyo ends there.
void Tweens::completeNow(TweenState& s) {
  runtime_.guarded(s.ownerLife && s.ownerLife->alive ? s.owner : nullptr, "tween", [&] {
    if (!s.begun) {
      s.begun = true;
      s.channel->begin();
    }
    finish(s, true);
  });
}

void Tweens::finish(TweenState& s, bool runCallback) {
  // Two yoyo passes end at the start, three at the target. An endless tween completed by hand has
  // passes -1, whose remainder is -1, so it lands on the target. The ease is bypassed, so the last
  // value does not depend on the curve.
  bool backAtStart = s.loopKind == LoopKind::Yoyo && s.passes % 2 == 0;
  s.channel->apply(backAtStart ? 0.0f : 1.0f);
  // Set before the callback: a restart() made inside it clears the flag, and setting it afterwards
  // would undo that.
  s.completed = true;
  if (runCallback && s.onComplete) {
    auto fn = s.onComplete;  // the callback may restart or replace this tween
    fn();
  }
}

void Tweens::compact() {
  std::erase_if(tweens_, [](const std::shared_ptr<TweenState>& s) {
    // A completed tween that is kept stays listed, as restart() requires; a kill or a dead target
    // removes it regardless of keep.
    bool gone = s->killed || (s->target && !s->target->alive) || (s->completed && !s->keep);
    if (gone) {
      // Released: drop what it holds, so a callback that holds its own handle leaves no cycle.
      s->listed = false;
      s->onComplete = nullptr;
      s->channel.reset();
    }
    return gone;
  });
}

// ---- channels ----

namespace {

Vector3 mix(const Vector3& a, const Vector3& b, float t) {
  // a(1-t) + bt lands exactly on both ends.
  return a * (1 - t) + b * t;
}

// Like the other transform channels, this holds a plain reference. It relies on the tween being
// started with the transform as its target, so that stepping stops when the transform dies.
class ScaleChannel final : public TweenChannel {
 public:
  ScaleChannel(Transform& t, Vector3 to) : t_(t), to_(to) {}
  void begin() override { from_ = t_.localScale(); }
  void apply(float k) override { t_.setLocalScale(mix(from_, to_, k)); }

 private:
  Transform& t_;
  Vector3 from_, to_;
};

class PositionChannel final : public TweenChannel {
 public:
  PositionChannel(Transform& t, Vector3 to, bool local) : t_(t), to_(to), local_(local) {}
  // Read in the same space that apply writes; mixing local and world here would make a parented
  // transform jump at the first step.
  void begin() override { from_ = local_ ? t_.localPosition() : t_.position(); }
  void apply(float k) override {
    Vector3 p = mix(from_, to_, k);
    if (local_) t_.setLocalPosition(p);
    else t_.setPosition(p);
  }

 private:
  Transform& t_;
  Vector3 from_, to_;
  bool local_;
};

class PositionYChannel final : public TweenChannel {
 public:
  PositionYChannel(Transform& t, float to) : t_(t), to_(to) {}
  void begin() override { from_ = t_.position().y; }
  void apply(float k) override {
    // Read anew at each step, so another tween can move x and z at the same time.
    Vector3 p = t_.position();
    p.y = from_ * (1 - k) + to_ * k;
    t_.setPosition(p);
  }

 private:
  Transform& t_;
  float from_ = 0, to_;
};

class WorldRotationChannel final : public TweenChannel {
 public:
  WorldRotationChannel(Transform& t, Vector3 euler) : t_(t), to_(Quaternion::euler(euler)) {}
  void begin() override {
    from_ = t_.rotation();
    // The turn that leads from the start to the target, applied on the left of from_ in apply; the
    // order of both products must agree.
    Quaternion delta = (to_ * Quaternion::inverse(from_)).normalized();
    // A quaternion and its negative are the same rotation, and w >= 0 keeps the angle within 180
    // degrees. A 270 degree turn has w = -0.707; negated, it becomes 90 degrees the other way.
    if (delta.w < 0) delta = {-delta.x, -delta.y, -delta.z, -delta.w};  // the short way round
    // Rounding can push w just above 1, where acos would give NaN.
    float w = std::min(1.0f, delta.w);
    angle_ = 2.0f * std::acos(w) * Mathf::Rad2Deg;
    axis_ = Vector3(delta.x, delta.y, delta.z);
  }
  void apply(float k) override {
    // The target is set directly, so the end carries no rounding from the angle and axis.
    if (k == 1.0f) return t_.setRotation(to_);
    // With almost no turn the axis is too short to give a direction, so the rotation switches from
    // start to target halfway.
    if (k == 0.0f || axis_.lengthSquared() < 1e-12f) return t_.setRotation(k < 0.5f ? from_ : to_);
    t_.setRotation((Quaternion::angleAxis(angle_ * k, axis_) * from_).normalized());
  }

 private:
  Transform& t_;
  Quaternion to_, from_;
  float angle_ = 0;
  Vector3 axis_;
};

/// Shakes: random offsets at `vibrato` points per second, fading linearly; zero at the end.
class ShakeChannel final : public TweenChannel {
 public:
  ShakeChannel(Transform& t, bool rotation, float duration, Vector3 strength, int vibrato, float randomness,
               RandomGenerator& rng)
      : t_(t), rotation_(rotation), strength_(strength) {
    // At least one point, even for zero duration: vibrato 10 over 0.5 s gives 5 points, with fades
    // 1, 0.8, 0.6, 0.4 and 0.2. The zero offsets at both ends make it 7 entries. All are drawn
    // here, so a restart repeats the same shake.
    int points = std::max(1, static_cast<int>(std::lround(std::max(1, vibrato) * std::max(duration, 0.0f))));
    offsets_.reserve(points + 2);
    offsets_.push_back(Vector3::zero());
    float heading = rng.range(0.0f, 360.0f);
    for (int i = 0; i < points; ++i) {
      float fade = 1.0f - static_cast<float>(i) / points;
      // Each new direction turns roughly half a turn from the last, spread by `randomness` degrees.
      heading += 180.0f + rng.range(-randomness, randomness);
      float pitch = rng.range(-randomness, randomness) * 0.5f;
      Vector3 dir = Quaternion::euler(pitch, heading, 0) * Vector3::forward();
      offsets_.push_back(Vector3::scale(dir, strength_) * fade);
    }
    offsets_.push_back(Vector3::zero());
  }
  void begin() override { from_ = rotation_ ? t_.localEulerAngles() : t_.localPosition(); startRot_ = t_.localRotation(); }
  void apply(float k) override {
    // Back and elastic eases go outside [0, 1], which would index beyond the offsets.
    k = Mathf::clamp01(k);
    float f = k * static_cast<float>(offsets_.size() - 1);
    // Capped so that i + 1 stays valid: with 7 entries k = 1 gives f = 6, and i is held at 5. At k
    // = 0.5, f is 3 and the offset is exactly entry 3.
    size_t i = std::min(offsets_.size() - 2, static_cast<size_t>(f));
    Vector3 off = Vector3::lerpUnclamped(offsets_[i], offsets_[i + 1], f - static_cast<float>(i));
    if (k >= 1.0f) off = Vector3::zero();
    if (rotation_) t_.setLocalRotation(k >= 1.0f ? startRot_ : startRot_ * Quaternion::euler(off));
    else t_.setLocalPosition(from_ + off);
  }

 private:
  Transform& t_;
  bool rotation_;
  Vector3 strength_;
  std::vector<Vector3> offsets_;
  Vector3 from_;
  Quaternion startRot_;
};

/// Punch: a damped spring around the start, back at the start at the end.
class PunchScaleChannel final : public TweenChannel {
 public:
  PunchScaleChannel(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity)
      : t_(t), punch_(punch), cycles_(std::max(1.0f, vibrato * std::max(duration, 0.0f))),
        elasticity_(Mathf::clamp01(elasticity)) {}
  void begin() override { from_ = t_.localScale(); }
  void apply(float k) override {
    k = Mathf::clamp01(k);
    // Sets the saved scale itself, so repeated punches do not drift through rounding.
    if (k >= 1.0f) return t_.setLocalScale(from_);
    float wave = std::sin(k * cycles_ * Mathf::PI);
    if (wave < 0) wave *= elasticity_;  // no elasticity: never dips below the start
    // The swing shrinks linearly with eased progress, so the chosen ease shapes both its timing
    // and its fading.
    t_.setLocalScale(from_ + punch_ * (wave * (1.0f - k)));
  }

 private:
  Transform& t_;
  Vector3 punch_, from_;
  float cycles_, elasticity_;
};

// Calls the getter once per begin and the setter at each step. Blending is not clamped, so a back
// or elastic ease can hand the setter values beyond either end, colour components and alpha
// included.
template <class T, class Get, class Set>
class ValueChannel final : public TweenChannel {
 public:
  ValueChannel(Get get, Set set, T to) : get_(std::move(get)), set_(std::move(set)), to_(to) {}
  void begin() override { from_ = get_(); }
  void apply(float k) override { set_(blend(from_, to_, k)); }

 private:
  static float blend(float a, float b, float k) { return a * (1 - k) + b * k; }
  static Color blend(const Color& a, const Color& b, float k) {
    return {blend(a.r, b.r, k), blend(a.g, b.g, k), blend(a.b, b.b, k), blend(a.a, b.a, k)};
  }
  Get get_;
  Set set_;
  T to_{};
  T from_{};
};

// Passes the transform as target, which ends the tween with it, and as owner, against which errors
// are reported.
TweenHandle startOn(Transform& t, std::unique_ptr<TweenChannel> ch, float duration) {
  return Tweens::current().start(std::move(ch), duration, &t, &t);
}

}  // namespace

TweenHandle tweenScale(Transform& t, const Vector3& target, float duration) {
  return startOn(t, std::make_unique<ScaleChannel>(t, target), duration);
}
TweenHandle tweenWorldRotation(Transform& t, const Vector3& targetEuler, float duration) {
  return startOn(t, std::make_unique<WorldRotationChannel>(t, targetEuler), duration);
}
TweenHandle tweenPosition(Transform& t, const Vector3& target, float duration) {
  return startOn(t, std::make_unique<PositionChannel>(t, target, false), duration);
}
TweenHandle tweenPositionY(Transform& t, float targetY, float duration) {
  return startOn(t, std::make_unique<PositionYChannel>(t, targetY), duration);
}
TweenHandle tweenLocalPosition(Transform& t, const Vector3& target, float duration) {
  return startOn(t, std::make_unique<PositionChannel>(t, target, true), duration);
}
TweenHandle tweenShakePosition(Transform& t, float duration, const Vector3& strength, int vibrato, float randomness) {
  Tweens& e = Tweens::current();
  // Calls start directly because the engine is needed beforehand for its random generator. The
  // duration goes in twice: to the channel for the number of points, to the engine for the timing.
  return e.start(std::make_unique<ShakeChannel>(t, false, duration, strength, vibrato, randomness, e.shakeRandom()),
                 duration, &t, &t);
}
TweenHandle tweenShakeRotation(Transform& t, float duration, const Vector3& strength, int vibrato, float randomness) {
  Tweens& e = Tweens::current();
  return e.start(std::make_unique<ShakeChannel>(t, true, duration, strength, vibrato, randomness, e.shakeRandom()),
                 duration, &t, &t);
}
TweenHandle tweenPunchScale(Transform& t, const Vector3& punch, float duration, int vibrato, float elasticity) {
  return startOn(t, std::make_unique<PunchScaleChannel>(t, punch, duration, vibrato, elasticity), duration);
}

TweenHandle tweenFloat(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                       const Tracked* target) {
  // Checked before anything is listed, so an empty function fails at the call and not later inside
  // a frame.
  if (!get || !set) throw ArgumentError("tweenFloat: the getter and setter must both be given.");
  using C = ValueChannel<float, std::function<float()>, std::function<void(float)>>;
  // No owner is passed, so errors are reported without a component. Without a target the tween
  // runs until it completes or is killed, and whatever the two functions capture must last that
  // long.
  return Tweens::current().start(std::make_unique<C>(std::move(get), std::move(set), to), duration, target);
}

TweenHandle tweenColor(std::function<Color()> get, std::function<void(const Color&)> set, const Color& to,
                       float duration, const Tracked* target) {
  if (!get || !set) throw ArgumentError("tweenColor: the getter and setter must both be given.");
  using C = ValueChannel<Color, std::function<Color()>, std::function<void(const Color&)>>;
  return Tweens::current().start(std::make_unique<C>(std::move(get), std::move(set), to), duration, target);
}

}  // namespace sky
