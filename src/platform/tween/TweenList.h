// TweenList: tweens authored on an object, started on their own or restarted by id.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Tween.h"

namespace sky {

/// What an authored tween animates on its object.
enum class TweenKind {
  Move,           ///< local position to `value` (or by it, when relative)
  Rotate,         ///< world rotation to Euler `value` (or by it), the shortest way
  Scale,          ///< local scale to `value` (or by it)
  ShakePosition,  ///< local position shaken with strength `value`
  ShakeRotation,  ///< local rotation shaken with strength `value` degrees
  PunchScale,     ///< local scale punched by `value`
  Colour,         ///< the object's ColorTarget to `colour`
};

const char* tweenKindName(TweenKind k);
std::optional<TweenKind> tweenKindFromName(std::string_view name);

/// One authored tween.
struct AuthoredTween {
  std::string id;
  TweenKind kind = TweenKind::Move;
  Vector3 value;                   ///< target, offset, strength or punch, by kind
  Color colour = Color::white();   ///< target of a Colour tween
  bool relative = false;           ///< Move, Rotate, Scale: `value` is added to the start
  float duration = 1.0f;
  Ease ease = DefaultEase;
  float delay = 0.0f;
  int loops = 1;                   ///< passes; -1 forever
  LoopKind loopKind = LoopKind::Restart;
  bool autoplay = true;            ///< starts before the object's first frame
  bool unscaledTime = false;
  int vibrato = 10;                ///< shakes and punches: oscillations per second of duration
  float randomness = 90.0f;        ///< shakes: degrees of spread between successive directions
  float elasticity = 1.0f;         ///< punches: 0 springs back without overshooting below the start
};

/// Holds and runs the tweens authored on its object.
class TweenList final : public Component {
  SKY_COMPONENT(TweenList)

 public:
  std::vector<AuthoredTween> tweens;

  /// Restarts every tween whose id is `id` from its start; the others are untouched.
  void restartTweens(const std::string& id);
  /// Plays every tween whose id is `id` (those already playing go on).
  void playTweens(const std::string& id);
  /// Restarts every tween of the list.
  void restartAll();
  /// The running tween made from tweens[index] (empty before it was first started).
  TweenHandle handle(size_t index) const;

  void onFirstFrame() override;
  void onDestroyed() override;

 private:
  void build();
  TweenHandle make(const AuthoredTween& a);

  std::vector<TweenHandle> handles_;
  bool built_ = false;
};

}  // namespace sky
