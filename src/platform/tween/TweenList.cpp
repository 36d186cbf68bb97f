/*
 * Turns authored tween records into running tweens on the object's transform or coloured
 * component. The first frame, or an earlier restart or play request, builds the list once and
 * stores one handle per record at the same index. Later calls match ids in the records and act on
 * the handles at the same positions, so editing a record's values after the build does not change
 * its tween. Destruction kills the tweens.
 */
#include "platform/tween/TweenList.h"

#include <array>

#include "platform/core/ColorTarget.h"
#include "platform/core/Errors.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace sky {
namespace {

// A new kind needs a row here, a larger array size and a case in make().
constexpr std::array<std::pair<TweenKind, const char*>, 7> KindNames{{
    {TweenKind::Move, "Move"},
    {TweenKind::Rotate, "Rotate"},
    {TweenKind::Scale, "Scale"},
    {TweenKind::ShakePosition, "ShakePosition"},
    {TweenKind::ShakeRotation, "ShakeRotation"},
    {TweenKind::PunchScale, "PunchScale"},
    {TweenKind::Colour, "Colour"},
}};

}  // namespace

const char* tweenKindName(TweenKind k) {
  for (auto& [kind, name] : KindNames)
    if (kind == k) return name;
  // A value outside the table gets the name of AuthoredTween's default kind.
  return "Move";
}

std::optional<TweenKind> tweenKindFromName(std::string_view name) {
  for (auto& [kind, n] : KindNames)
    if (name == n) return kind;
  return std::nullopt;
}

TweenHandle TweenList::make(const AuthoredTween& a) {
  Transform& t = transform();
  TweenHandle h;
  // A relative end value is worked out once, from the transform as it stands at build time: x at 2
  // with a value of 3 gives an end of 5, and restarting does not work it out again.
  switch (a.kind) {
    case TweenKind::Move:
      h = tweenLocalPosition(t, a.relative ? t.localPosition() + a.value : a.value, a.duration);
      break;
    case TweenKind::Rotate:
      h = tweenWorldRotation(t, a.relative ? t.eulerAngles() + a.value : a.value, a.duration);
      break;
    case TweenKind::Scale:
      h = tweenScale(t, a.relative ? t.localScale() + a.value : a.value, a.duration);
      break;
    case TweenKind::ShakePosition:
      h = tweenShakePosition(t, a.duration, a.value, a.vibrato, a.randomness);
      break;
    case TweenKind::ShakeRotation:
      h = tweenShakeRotation(t, a.duration, a.value, a.vibrato, a.randomness);
      break;
    case TweenKind::PunchScale:
      h = tweenPunchScale(t, a.value, a.duration, a.vibrato, a.elasticity);
      break;
    case TweenKind::Colour: {
      ColorTarget* target = nullptr;
      Component* owner = nullptr;
      // The first component that is a ColorTarget wins; `owner` is that same component, passed
      // along with the tween.
      for (auto& c : object().allComponents())
        if (auto* ct = dynamic_cast<ColorTarget*>(c.get())) {
          target = ct;
          owner = c.get();
          break;
        }
      if (!target)
        throw MissingKeyError("TweenList on '" + object().name() + "': tween '" + a.id +
                              "' is a Colour tween but the object has no coloured component.");
      h = tweenColor([target] { return target->color(); }, [target](const Color& c) { target->setColor(c); },
                     a.colour, a.duration, owner);
      break;
    }
  }
  // Kept after completion so that a finished tween can still be restarted through its handle.
  h.withEase(a.ease).withDelay(a.delay).onUnscaledTime(a.unscaledTime).repeated(a.loops, a.loopKind)
      .keptAfterCompletion();
  return h;
}

void TweenList::build() {
  if (built_) return;
  built_ = true;
  handles_.clear();
  handles_.reserve(tweens.size());
  for (const AuthoredTween& a : tweens) {
    TweenHandle h = make(a);
    if (!a.autoplay) h.pause();
    handles_.push_back(h);
  }
}

void TweenList::onFirstFrame() { build(); }

void TweenList::onDestroyed() {
  for (TweenHandle& h : handles_) h.kill();
  handles_.clear();
}

void TweenList::restartTweens(const std::string& id) {
  build();
  // Both sizes bound the loop because `tweens` is public and may change length after the build.
  for (size_t i = 0; i < handles_.size() && i < tweens.size(); ++i)
    if (tweens[i].id == id) handles_[i].restart();
}

void TweenList::playTweens(const std::string& id) {
  build();
  for (size_t i = 0; i < handles_.size() && i < tweens.size(); ++i)
    if (tweens[i].id == id) handles_[i].resume();
}

void TweenList::restartAll() {
  build();
  for (TweenHandle& h : handles_) h.restart();
}

TweenHandle TweenList::handle(size_t index) const {
  // Before the build handles_ is empty, so every index gives an empty handle.
  if (index >= handles_.size()) return {};
  return handles_[index];
}

}  // namespace sky
