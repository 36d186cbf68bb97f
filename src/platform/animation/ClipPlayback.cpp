/*
 * Runs one clip on an object by moving a playhead, posing the bound targets and reporting the
 * events passed. start resolves the targets and caches the length, so later changes to the
 * hierarchy or the clip's length count only after another start. Each advance stores the new time,
 * then samples the pose, then calls the events, so a handler sees the finished step and may
 * restart playback.
 */
#include "platform/animation/ClipPlayback.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "AnimationInternal.h"
#include "platform/core/Log.h"
#include "platform/core/MeshSource.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace sky {

void ClipPlayback::start(std::shared_ptr<const AnimationClip> clip, Transform& root, WrapMode wrap) {
  clip_ = std::move(clip);
  bound_.clear();
  time_ = 0;
  fresh_ = true;
  ended_ = false;
  wrap_ = wrap;
  length_ = clip_ ? clip_->duration() : 0.0f;
  if (!clip_) return;
  for (const ClipCurve& c : clip_->curves) {
    Transform* t = c.path.empty() ? &root : root.find(c.path);
    if (!t) {
      Log::warning("Clip '" + clip_->name + "' on '" + root.object().name() + "': no child '" + c.path + "'.");
      continue;
    }
    // Points into the clip's own curve list, which clip_ keeps alive; the list must not change
    // while the clip is bound.
    Bound b{&c};
    if (c.property == ClipProperty::BlendShape) {
      b.blend = findBlendShapeTarget(t->object());
      auto* comp = dynamic_cast<Component*>(b.blend);
      if (!comp) {
        Log::warning("Clip '" + clip_->name + "': '" + t->object().name() + "' has no blend shapes.");
        continue;
      }
      // The targets are raw pointers, so this shared life state tells samplePose when one is gone.
      b.life = comp->lifeState();
    } else {
      b.transform = t;
      b.life = t->lifeState();
    }
    bound_.push_back(std::move(b));
  }
}

void ClipPlayback::clear() {
  clip_.reset();
  bound_.clear();
  ended_ = false;
  fresh_ = false;
}

// With a length of 2 and t = 2.5, Loop gives 0.5, PingPong 1.5 (second pass, backwards) and Once
// 2. At exactly t = 2, Loop is already back at 0.
float ClipPlayback::localTimeAt(double t) const {
  if (length_ <= 0) return 0;
  double L = length_;
  switch (wrap_) {
    case WrapMode::Loop: return static_cast<float>(t - std::floor(t / L) * L);
    case WrapMode::PingPong: {
      double k = std::floor(t / L);
      double r = t - k * L;
      return static_cast<float>(static_cast<long long>(k) % 2 == 1 ? L - r : r);
    }
    case WrapMode::Once:
    case WrapMode::Clamp: return static_cast<float>(std::min(t, L));
  }
  return 0;
}

float ClipPlayback::localTime() const { return localTimeAt(time_); }

float ClipPlayback::normalizedTime() const {
  // A clip without length has no fraction to report: 0 before its first step, 1 after.
  if (length_ <= 0) return clip_ && !fresh_ ? 1.0f : 0.0f;
  return static_cast<float>(time_ / length_);
}

void ClipPlayback::samplePose(float local) {
  for (const Bound& b : bound_)
    if (b.life && b.life->alive) applyCurveValue(*b.curve, b.transform, b.blend, b.curve->evaluate(local));
}

void ClipPlayback::advance(double seconds, const std::function<bool(const ClipEvent&)>& onEvent) {
  if (!clip_ || ended_) return;
  // Keep the clip alive while its events run: an event may replace it.
  std::shared_ptr<const AnimationClip> clip = clip_;
  const double L = length_;
  const bool once = wrap_ == WrapMode::Once || wrap_ == WrapMode::Clamp;
  const double t0 = time_;
  double t1 = t0 + std::max(0.0, seconds);
  if (once || L <= 0) t1 = std::min(t1, std::max(L, 0.0));
  const bool fresh = fresh_;
  time_ = t1;
  fresh_ = false;
  // Clamp stops at the same time but never ends, so running() stays true.
  if (once && t1 >= L && wrap_ == WrapMode::Once) ended_ = true;
  samplePose(localTimeAt(t1));

  // Events crossed in (t0, t1] (or [t0, t1] on the first step), pass by pass, in time order.
  std::vector<std::pair<double, const ClipEvent*>> due;
  if (!clip->events.empty()) {
    long long k0 = 0, k1 = 0;
    if (L > 0 && !once) {
      k0 = static_cast<long long>(std::floor(t0 / L));
      k1 = static_cast<long long>(std::floor(t1 / L));
      k0 = std::max(k0, k1 - 1000);  // a tiny clip at a huge step: only the latest passes matter
    }
    for (long long k = k0; k <= k1; ++k) {
      bool forward = !(wrap_ == WrapMode::PingPong && k % 2 == 1);
      double start = L > 0 ? static_cast<double>(k) * L : 0.0;
      for (const ClipEvent& e : clip->events) {
        // An event placed past the end fires at the end instead of being lost.
        double e_t = std::min<double>(e.time, std::max(L, 0.0));
        double at = start + (forward ? e_t : L - e_t);
        // Looping with length 2 from 1.5 to 4.5, an event at 1 falls at 1, 3 and 5 over the three
        // passes; only 3 is due.
        bool after = fresh ? at >= t0 : at > t0;
        if (after && at <= t1) due.emplace_back(at, &e);
      }
    }
    std::stable_sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
  }
  for (auto& [at, e] : due)
    if (!onEvent(*e)) return;
}

}  // namespace sky
