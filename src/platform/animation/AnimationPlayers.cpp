/*
 * Advances animation players and turns the passing time into clip playback, events and state
 * changes. Enabled players register with the AnimationSystem, whose animate call advances them one
 * after another; each scales the time by its speeds and passes it to its playback, which reports
 * events through a callback. Those events can run code that destroys the player or starts
 * something else, so both players compare a life flag and a generation counter after firing.
 * Whatever replaces or stops the playback must therefore raise the generation.
 */
#include "platform/animation/AnimationPlayers.h"

#include <algorithm>

#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"

namespace sky {

// ---- engine ----

AnimationSystem::AnimationSystem(Runtime& runtime) : runtime_(runtime) {}

AnimationSystem::~AnimationSystem() {
  // Players can outlive the system; clearing their pointer keeps their destructors from calling
  // into it afterwards.
  for (AnimationPlayer* p : players_) p->system_ = nullptr;
}

void AnimationSystem::add(AnimationPlayer& p) {
  if (std::find(players_.begin(), players_.end(), &p) == players_.end()) players_.push_back(&p);
}

void AnimationSystem::remove(AnimationPlayer& p) { std::erase(players_, &p); }

void AnimationSystem::animate(float delta, float) {
  // Snapshot: an event may create, destroy or disable players.
  snapshot_ = players_;
  // The shared life states outlast the players, so a player destroyed by an earlier one's event
  // can be detected without touching its memory.
  std::vector<std::shared_ptr<LifeState>> lives;
  lives.reserve(snapshot_.size());
  for (AnimationPlayer* p : snapshot_) lives.push_back(p->lifeState());
  for (size_t i = 0; i < snapshot_.size(); ++i) {
    AnimationPlayer* p = snapshot_[i];
    // `alive` is tested first because p may dangle. The system check then skips players disabled
    // during this pass; players added during it wait for the next one.
    if (!lives[i]->alive || p->system_ != this || !p->activeAndEnabled()) continue;
    runtime_.guarded(p, "animation", [&] { p->advance(delta); });
  }
}

// ---- player base ----

AnimationPlayer::~AnimationPlayer() {
  if (system_) system_->remove(*this);
}

void AnimationPlayer::onEnabled() {
  if (system_) return;
  // Without an animation service the player stays unregistered and is not advanced by a system.
  if (auto* s = object().runtime().service<AnimationSystem>()) {
    system_ = s;
    s->add(*this);
  }
}

void AnimationPlayer::onDisabled() {
  if (system_) system_->remove(*this);
  system_ = nullptr;
}

void AnimationPlayer::fire(const ClipEvent& e) { sendClipEvent(object(), e); }

// ---- clip player ----

void ClipSlot::setNormalizedSpeed(float passesPerSecond) {
  float len = clip ? clip->duration() : 0.0f;
  // A 2-second clip at 0.5 passes per second gets speed 1. With no clip or no duration there is
  // nothing to scale by, so the number is stored as it is. The conversion happens once: replacing
  // the clip later does not adjust the speed.
  speed = len > 0 ? passesPerSecond * len : passesPerSecond;
}

float ClipSlot::normalizedSpeed() const {
  float len = clip ? clip->duration() : 0.0f;
  return len > 0 ? speed / len : speed;
}

ClipSlot& ClipPlayer::addClip(std::shared_ptr<AnimationClip> clip, std::string name) {
  if (!clip) throw ArgumentError(describe() + ": addClip was given no clip.");
  if (name.empty()) name = clip->name;
  int i = index(name);
  // Reusing a name swaps the clip but keeps the slot's position and speed, so the indices of other
  // slots stay valid.
  if (i >= 0) {
    clips[static_cast<size_t>(i)].clip = std::move(clip);
    return clips[static_cast<size_t>(i)];
  }
  clips.push_back({name, std::move(clip)});
  return clips.back();
}

int ClipPlayer::index(const std::string& name) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

ClipSlot& ClipPlayer::slot(const std::string& name) {
  int i = index(name);
  if (i < 0) throw MissingKeyError("ClipPlayer on '" + object().name() + "' has no clip '" + name + "'.");
  return clips[static_cast<size_t>(i)];
}

void ClipPlayer::play(const std::string& name) {
  ClipSlot& s = slot(name);
  if (!s.clip) throw MissingObjectError("ClipPlayer on '" + object().name() + "': clip '" + name + "' is not set.");
  int i = index(name);
  // Asking again for the running clip does not restart it, so play may be called every frame. If
  // addClip has put another clip in the slot, the pointers differ and playback starts over.
  if (i == current_ && playback_.running() && playback_.clip() == s.clip.get()) return;
  current_ = i;
  // Tells an advance that is still delivering events that its playback has been replaced.
  ++generation_;
  playback_.start(s.clip, transform(), s.clip->wrap);
}

void ClipPlayer::stop() {
  ++generation_;
  playback_.clear();
}

bool ClipPlayer::playing(const std::string& name) const {
  return playing() && clips[static_cast<size_t>(current_)].name == name;
}

std::string ClipPlayer::currentClip() const {
  return current_ >= 0 && static_cast<size_t>(current_) < clips.size() ? clips[static_cast<size_t>(current_)].name
                                                                       : std::string();
}

void ClipPlayer::onFirstFrame() {
  // A clip started before the first frame takes precedence over the automatic one.
  if (!autoplayClip.empty() && !playing()) play(autoplayClip);
}

void ClipPlayer::advance(float seconds) {
  if (!playing() || static_cast<size_t>(current_) >= clips.size()) return;
  const unsigned gen = generation_;
  std::shared_ptr<LifeState> life = lifeState();
  playback_.advance(static_cast<double>(seconds) * clips[static_cast<size_t>(current_)].speed,
                    [&](const ClipEvent& e) {
                      fire(e);
                      // The order matters: generation_ belongs to the player, so it may be read
                      // only after `alive` shows that an event did not destroy it.
                      return life->alive && generation_ == gen;
                    });
}

// ---- state-machine player ----

const AnimationState& StateMachinePlayer::require(const std::string& state) const {
  if (!controller)
    throw MissingObjectError("StateMachinePlayer on '" + object().name() + "' has no controller.");
  const AnimationState* s = controller->find(state);
  if (!s)
    throw MissingKeyError("StateMachinePlayer on '" + object().name() + "': controller '" + controller->name +
                          "' has no state '" + state + "'.");
  return *s;
}

void StateMachinePlayer::play(const std::string& state) {
  const AnimationState& s = require(state);
  playing_ = controller;  // keeps the state alive if the controller is swapped
  state_ = &s;
  // `state` may be a string inside the previous controller, which the assignment to playing_ can
  // release, so from there on the code uses s.
  current_ = s.name;
  ++generation_;
  // The state's loop flag overrides the clip's own wrap mode. A non-looping state plays once so
  // that its clip ends and the transition can follow.
  if (s.clip) playback_.start(s.clip, transform(), s.loop ? WrapMode::Loop : WrapMode::Once);
  else playback_.clear();
}

void StateMachinePlayer::onFirstFrame() {
  // A name in current_ means play was already called, and that choice stands.
  if (!current_.empty() || !controller || controller->states.empty()) return;
  play(controller->initialState.empty() ? controller->states.front().name : controller->initialState);
}

void StateMachinePlayer::advance(float seconds) {
  if (!state_) return;
  const unsigned gen = generation_;
  std::shared_ptr<LifeState> life = lifeState();
  if (playback_.running()) {
    // The speeds multiply: 0.1 seconds at player speed 2 and state speed 0.5 advance the clip by
    // 0.1.
    playback_.advance(static_cast<double>(seconds) * speed * state_->speed, [&](const ClipEvent& e) {
      fire(e);
      return life->alive && generation_ == gen;
    });
    // After an event destroyed the player or changed its state, the transition below would act on
    // a dead object or skip the newly chosen state.
    if (!life->alive || generation_ != gen) return;
  }
  // A state whose clip has ended (or that has none) takes its transition.
  if (!playback_.running() && !state_->next.empty()) play(state_->next);
}

}  // namespace sky
